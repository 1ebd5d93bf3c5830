// The messages on a Unix host: the locale (its charset and its messages) is
// set up when the first text that a user reads is made, so that a run that
// says nothing never loads it.
#pragma once

#include <string>
#include <vector>

namespace zukira::wrapper {

// Sets LC_CTYPE and LC_MESSAGES from the environment, once; every message
// (Translate, ErrorText, SignalText) does it first.
void PrepareMessages();

// strerror(3) and strsignal(3) in the user's language.
const char* ErrorText(int error);
const char* SignalText(int number);

// LANGUAGE as every catalog of this process (the wrapper's and the C
// library's) is looked up by: only the names of languages in it
// (CatalogLanguages), so that no catalog is read from a directory that it
// names. Made once at the start, before any message.
void LimitLanguageToNames();
// The user's own LANGUAGE put back, for a program that replaces this
// process or a child of it; LimitLanguageToNames makes it the wrapper's
// again.
void GiveLanguageBack();
// The process's environment with the user's own LANGUAGE, for a program
// that the wrapper starts.
std::vector<std::string> UsersEnvironment();

}  // namespace zukira::wrapper
