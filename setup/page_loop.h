// The wizard's spine: one modal page per state, the next state chosen by the button that
// closed it, until the Finish or Exit page has been shown.
#pragma once

// Runs the pages from g_setupState until it is 0. registrationEnabled offers the
// registration page between Welcome and Destination.
void RunPageLoop(int registrationEnabled);

// The copy state alone: starts the install worker, shows the copy page and returns the next
// state once the worker has ended (Finish only when it says it finished; the Destination page
// again when the install log could not be made).
int CopyState();
