// The whole programs, as a player waits for them: setup and the remover on a medium of each
// tree, the peer installer (NSIS, built from bench/peer.nsi) on the same trees, and the plain
// floors, in alternating rounds; printed as medians with the ratios to the floor and to the
// peer and the targets.
#pragma once
#include <string>

struct WholeOptions {
    std::string media[2];       // medium folders of the small and the large tree (ending in "\")
    std::string landed[2];      // optional: media of an earlier build, raced in the same rounds
    std::string peerFolder;     // holds the peer's small.exe, large.exe and empty.exe
    int rounds = 5;
};

// 0 when every round did its work, else the number of rounds that did not.
int RunWholePrograms(const WholeOptions& options);
