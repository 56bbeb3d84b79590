#pragma once
// A pseudo-terminal pair for tests: the code under test opens path(); the test plays the instrument
// on the master end.

#include <cstddef>
#include <string>

class PtyPair {
public:
    PtyPair();  // throws std::runtime_error when no pty can be had
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    const std::string& path() const { return path_; }
    int masterFd() const { return master_; }
    int slaveFd() const { return slave_; }

    // Writes as the instrument and waits until the port's side can see the bytes (the pty hands
    // them over asynchronously). False when they can't be written or don't arrive within a second.
    bool peerSends(const std::string& text);
    // What the port sent, up to count bytes, waiting up to a second for each piece.
    std::string peerReceives(std::size_t count);

private:
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
};
