#pragma once

#include <deque>

// What becomes of a request posted through Link_Services::Post_Request.
enum class Post_Outcome {
    Posted,                  // it is the next request the polling list takes
    Queued,                  // it runs after the requests already waiting
    Merged,                  // the same request waits last already and will carry this one too
    Replaced,                // it took the place of a waiting request it supersedes
    Refused_Not_Connected,   // no ECU (nor boot loader) to take it
    Refused_Full,            // too many requests wait already
};

// The flags of the link that many modules read, and the requests through
// which every module asks for ECU traffic. Pending_Request() is the one the
// polling list takes next; requests posted meanwhile wait behind it in the
// order they came. Only Link_Services writes them.
class Link_State
{
public:
    bool Link_Open = false;
    bool ECU_Connected = false;
    bool Loader_Mode = false;
    // The work mode the ECU last reported ("Automat" until then); the
    // work-mode request steps on from it.
    int Work_Mode = 2;

    int Pending_Request() const { return requests_.empty() ? 0 : requests_.front(); }
    // Every request waiting, the pending one first.
    const std::deque<int>& Waiting_Requests() const { return requests_; }

protected:
    std::deque<int> requests_;
};
