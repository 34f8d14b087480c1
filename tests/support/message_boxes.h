// Answering message boxes in tests: a watcher thread finds every message box that appears
// on the desktop (a "#32770" window with the message text control 0xFFFF), in this process
// or another, records its caption and text and presses its OK button.
#pragma once
#include <string>
#include <vector>

namespace testutil {

struct MessageBoxSeen {
    std::string caption;
    std::string text;
};

struct BoxWatch;

BoxWatch* StartBoxWatch();
// Stops the watcher and returns the boxes it answered, in the order they appeared.
std::vector<MessageBoxSeen> StopBoxWatch(BoxWatch* watch);

}  // namespace testutil
