// The environment lookup: the first entry whose name matches exactly and is
// followed directly by "=", its value taken byte for byte.
#include "config/environment.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "errors/basic_error.h"

namespace zukira {
namespace {

struct LookupCase {
  const char* name;
  std::vector<std::string> environment;
  // Keeps a missing entry apart from one with an empty value: the first is nullopt, the second "".
  // LookupEnvironment returns an empty string for both.
  std::optional<std::string> want;  // nothing: no entry matches
};

TEST(EnvironmentLookup, FindsOnlyTheExactNameFollowedByEquals) {
  // The value begins after the first equals sign and is not trimmed, so "ZUKIRA= a=b = " gives "
  // a=b = ". Near misses are passed over, but a match with an empty value ends the search and
  // hides C:\LATER.
  const LookupCase cases[] = {
      {"plain entry", {"PATH=/bin", "ZUKIRA=C:\\TOOLS"}, "C:\\TOOLS"},
      {"no entry", {"PATH=/bin"}, std::nullopt},
      {"empty environment", {}, std::nullopt},
      {"name in lower case", {"zukira=C:\\TOOLS"}, std::nullopt},
      {"name in mixed case", {"Zukira=C:\\TOOLS"}, std::nullopt},
      {"a longer name", {"ZUKIRAX=C:\\TOOLS"}, std::nullopt},
      {"a shorter name", {"ZUKIR=C:\\TOOLS"}, std::nullopt},
      {"a blank before the equals", {"ZUKIRA =C:\\TOOLS"}, std::nullopt},
      {"the name without equals", {"ZUKIRA"}, std::nullopt},
      {"the name further inside an entry", {"X_ZUKIRA=C:\\TOOLS"}, std::nullopt},
      {"near misses before the match",
       {"ZUKIRAX=1", "zukira=2", "ZUKIRA =3", "ZUKIRA=4"},
       "4"},
      {"value keeps equals and blanks", {"ZUKIRA= a=b = "}, " a=b = "},
      {"value keeps lower case and tabs", {"ZUKIRA=\tc:\\tools\t"}, "\tc:\\tools\t"},
      {"value keeps double-byte bytes", {"ZUKIRA=C:\\\x83\x5C"}, "C:\\\x83\x5C"},
      {"empty value is still a match", {"ZUKIRA=", "ZUKIRA=C:\\LATER"}, ""},
      {"the first of two entries", {"ZUKIRA=FIRST", "ZUKIRA=SECOND"}, "FIRST"},
  };
  for (const LookupCase& c : cases) {
    EXPECT_EQ(FindEnvironmentEntry(c.environment, "ZUKIRA"), c.want) << c.name;
    EXPECT_EQ(LookupEnvironment(c.environment, "ZUKIRA"), c.want.value_or(""))
        << c.name;
  }
}

// A and AB show that neither a shorter nor a longer name is taken for the one asked for, and B
// that a second equals sign belongs to the value.
TEST(EnvironmentLookup, OtherNamesFollowTheSameRule) {
  const std::vector<std::string> environment = {"COMSPEC=\\COMMAND.COM",
                                                "A=1", "AB=2", "B=x=y"};
  EXPECT_EQ(LookupEnvironment(environment, "A"), "1");
  EXPECT_EQ(LookupEnvironment(environment, "AB"), "2");
  EXPECT_EQ(LookupEnvironment(environment, "B"), "x=y");
  EXPECT_EQ(LookupEnvironment(environment, "COMSPEC"), "\\COMMAND.COM");
}

TEST(EnvironmentLookup, BadNamesRaiseIllegalFunctionCall) {
  // These entries begin with some of the bad names followed by an equals sign, such as "A B=z" for
  // "A B". A plain search would find them, so the error has to come from a check of the name
  // itself: it may not be empty or contain a blank or an equals sign.
  const std::vector<std::string> environment = {"=x", " =y", "A B=z", "A=B=w"};
  for (const char* name : {"", " ", "A B", "ZUKIRA ", " ZUKIRA", "=", "A=B", "ZUKIRA="}) {
    try {
      FindEnvironmentEntry(environment, name);
      // Reached when the call returns normally, which would otherwise let a bad name pass
      // unnoticed.
      ADD_FAILURE() << "no error for the name \"" << name << "\"";
    } catch (const BasicError& error) {
      EXPECT_EQ(error.number(), 5) << "name \"" << name << "\"";
    }
    try {
      LookupEnvironment(environment, name);
      ADD_FAILURE() << "no error for the name \"" << name << "\"";
    } catch (const BasicError& error) {
      EXPECT_EQ(error.number(), 5) << "name \"" << name << "\"";
    }
  }
}

}  // namespace
}  // namespace zukira
