#pragma once

#include <string>

namespace vantorel {

// The message boxes the core logic raises. The windows pass their dialog
// service; tests pass a recorder with scripted answers.
class Prompt {
public:
    virtual ~Prompt() = default;
    // An error box with one OK button.
    virtual void Error(const std::string& text) = 0;
    // A confirmation box with Yes and No; true for Yes.
    virtual bool Confirm(const std::string& text) = 0;
    // A question whose Yes loses data: the same box, with No as the answer
    // that Enter gives.
    virtual bool Confirm_Loss(const std::string& text) { return Confirm(text); }
};

} // namespace vantorel
