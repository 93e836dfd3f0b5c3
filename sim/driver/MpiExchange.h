// One MPI request as the driver hands it to whatever answers it, and the
// answer.
#ifndef QEVSIM_MPI_EXCHANGE_H
#define QEVSIM_MPI_EXCHANGE_H

#include <cstdint>
#include <vector>

namespace qevsim {

// One MPI request as the driver hands it over: the message, the data the
// host sends, and the room the host gave for what comes back.
struct MpiRequest
{
    std::vector<uint8_t> message;
    std::vector<uint8_t> dataOut;
    uint32_t dataInLength = 0;
    uint32_t senseLength = 0;
    uint32_t replyLength = 0;
    uint32_t timeout = 0;
};

// What the firmware produces. The driver delivers at most as many bytes of
// each as the host made room for.
struct MpiReply
{
    std::vector<uint8_t> reply;
    std::vector<uint8_t> dataIn;
    std::vector<uint8_t> sense;
};

}  // namespace qevsim

#endif
