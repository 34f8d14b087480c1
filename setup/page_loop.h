// The wizard's spine: one modal page per state, the next state chosen by the button that
// closed it, until the Finish or Exit page has been shown.
#pragma once

// Runs the pages from g_setupState until it is 0. registrationEnabled offers the
// registration page between Welcome and Destination.
void RunPageLoop(int registrationEnabled);
