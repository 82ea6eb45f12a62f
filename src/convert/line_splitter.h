#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Cuts a byte stream into lines at LF (a CR before it is dropped) and holds
// at most Max_Line bytes of an unfinished line: a longer line is dropped
// whole and reported once, so a sender can never make it buffer without end.
namespace vantorel::emu {

class Line_Splitter {
public:
    explicit Line_Splitter(std::size_t max_line) : max_(max_line) {}

    // Calls on_line(text) for each complete line, and on_too_long() for each
    // line dropped for its length.
    template <class On_Line, class On_Too_Long>
    void Feed(std::string_view bytes, On_Line&& on_line, On_Too_Long&& on_too_long) {
        while (!bytes.empty()) {
            const auto lf = bytes.find('\n');
            const auto part = bytes.substr(0, lf);
            if (!overflow_) {
                if (buffer_.size() + part.size() > max_) {
                    overflow_ = true;
                    buffer_.clear();
                } else {
                    buffer_.append(part);
                }
            }
            if (lf == std::string_view::npos)
                return;
            bytes.remove_prefix(lf + 1);
            if (overflow_) {
                overflow_ = false;
                on_too_long();
            } else {
                std::string_view line = buffer_;
                if (!line.empty() && line.back() == '\r')
                    line.remove_suffix(1);
                on_line(line);
            }
            buffer_.clear();
        }
    }

    // Ends the stream: an unfinished line counts as a line.
    template <class On_Line, class On_Too_Long>
    void Finish(On_Line&& on_line, On_Too_Long&& on_too_long) {
        if (overflow_)
            on_too_long();
        else if (!buffer_.empty())
            on_line(std::string_view(buffer_));
        overflow_ = false;
        buffer_.clear();
    }

private:
    std::size_t max_;
    std::string buffer_;
    bool overflow_ = false;
};

} // namespace vantorel::emu
