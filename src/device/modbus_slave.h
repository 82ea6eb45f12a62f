#pragma once

#include "convert/rule_converter.h"
#include "reactor.h"

#include <cstddef>
#include <string>

typedef struct _modbus modbus_t;
typedef struct _modbus_mapping_t modbus_mapping_t;

// The Modbus TCP slave: the data array read as holding and input registers,
// two bytes to a register, the first byte high; every write is refused with
// the illegal-function exception.
namespace vantorel::emu {

inline constexpr int Register_Count = static_cast<int>(Data_Size / 2);

class Modbus_Slave {
public:
    // Listens on address:port (port 0: a free port). Throws std::runtime_error.
    Modbus_Slave(const std::string& address, int port, Reactor& reactor);
    ~Modbus_Slave();
    Modbus_Slave(const Modbus_Slave&) = delete;
    Modbus_Slave& operator=(const Modbus_Slave&) = delete;

    int Port() const;
    // Copies data bytes [from, from + count) into the registers.
    void Update(const Data_Array& data, std::size_t from, std::size_t count);

private:
    void Accept();
    void Serve(int fd);

    Reactor& reactor_;
    modbus_t* ctx_ = nullptr;
    modbus_mapping_t* map_ = nullptr;
    int listen_ = -1;
};

} // namespace vantorel::emu
