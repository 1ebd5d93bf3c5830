// The messages on a Unix host: the locale (its charset and its messages) is
// set up when the first text that a user reads is made, so that a run that
// says nothing never loads it.
#pragma once

namespace zukira::wrapper {

// Sets LC_CTYPE and LC_MESSAGES from the environment, once; every message
// (Translate, ErrorText, SignalText) does it first.
void PrepareMessages();

// strerror(3) and strsignal(3) in the user's language.
const char* ErrorText(int error);
const char* SignalText(int number);

}  // namespace zukira::wrapper
