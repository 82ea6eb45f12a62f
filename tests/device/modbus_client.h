#pragma once

#include <cstdint>
#include <modbus.h>
#include <vector>

namespace vantorel::test {

// A Modbus TCP master on 127.0.0.1, as a PLC would poll the converter.
class Modbus_Client {
public:
    explicit Modbus_Client(int port) : ctx_(modbus_new_tcp("127.0.0.1", port)) {
        if (ctx_ && modbus_connect(ctx_) != 0) {
            modbus_free(ctx_);
            ctx_ = nullptr;
        }
    }
    ~Modbus_Client() {
        if (ctx_) {
            modbus_close(ctx_);
            modbus_free(ctx_);
        }
    }
    Modbus_Client(const Modbus_Client&) = delete;
    Modbus_Client& operator=(const Modbus_Client&) = delete;

    bool Connected() const { return ctx_ != nullptr; }

    // Holding registers from address, or empty on an error.
    std::vector<std::uint16_t> Read(int address, int count, bool input = false) {
        std::vector<std::uint16_t> regs(static_cast<std::size_t>(count));
        const int n = input ? modbus_read_input_registers(ctx_, address, count, regs.data())
                            : modbus_read_registers(ctx_, address, count, regs.data());
        if (n != count)
            regs.clear();
        return regs;
    }

    // The data array's bytes from position, two to a register, high first.
    std::vector<std::uint8_t> Bytes(int position, int count) {
        const int first = position / 2;
        const int last = (position + count - 1) / 2;
        const auto regs = Read(first, last - first + 1);
        std::vector<std::uint8_t> out;
        for (int p = position; p < position + count && !regs.empty(); ++p) {
            const std::uint16_t r = regs[static_cast<std::size_t>(p / 2 - first)];
            out.push_back(static_cast<std::uint8_t>(p % 2 == 0 ? r >> 8 : r & 0xFF));
        }
        return out;
    }

    modbus_t* Context() { return ctx_; }

private:
    modbus_t* ctx_;
};

} // namespace vantorel::test
