#pragma once

#include "image/ping_loop.h"

#include <string>

namespace vantorel::test {

// Answers the echo requests from a script: a request n (from 1) at or after
// reply_from gets an answer with data at once, the others none.
class Fake_Echo : public Icmp_Echo {
public:
    int reply_from = 1;
    bool refuse = false;
    int sent = 0;
    std::string host;

    bool Send_Echo(const std::string& h) override {
        host = h;
        ++sent;
        return !refuse;
    }
    State Poll_Reply(std::size_t& data_bytes) override {
        if (sent < reply_from)
            return State::Waiting;
        data_bytes = Echo_Data.size();
        return State::Replied;
    }
};

} // namespace vantorel::test
