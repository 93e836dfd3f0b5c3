// A capture's answers in place of the firmware (qevsim replay): a request
// equal to a recorded one gets its recorded answer, identical requests in
// their recorded order; a request the capture lacks fails with EIO and one
// line on standard error naming it.
#ifndef QEVSIM_REPLAY_H
#define QEVSIM_REPLAY_H

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DriverModel.h"

namespace qevsim {

class ReplayAnswers : public DriverAnswers
{
public:
    // Reads the capture file; null, with *error one line, when it cannot.
    static std::unique_ptr<ReplayAnswers> Load(const std::string &path, std::string *error);

    // A node of the capture: one the captured run opened.
    bool HasNode(const std::string &node) const { return opens_.count(node) != 0; }
    // The errno of this open of the node as the capture recorded it (0:
    // it opened).
    int OpenError(const std::string &node);

    int IocInfo(const std::string &node, DRIVER_IOC_INFO *record, std::string *trace) override;
    int Mapping(const std::string &node, DRIVER_BUS_TARGET_MAPPING *record, std::string *trace) override;
    bool HasAdapter(const std::string &, uint32_t) override { return true; }
    int Mpi(const std::string &node, const MpiCommandFields &fields, const MpiRequest &request, MpiReply *reply,
            size_t *limit, std::string *trace) override;

private:
    struct Answer
    {
        int result = 0;
        int error = 0;
        std::vector<uint8_t> out, reply, dataIn, sense;
    };

    // The recorded answer to the request with this key, or -EIO.
    int Take(const std::string &key, const std::string &what, Answer *answer);
    // A record answered in place (IOC_INFO, MAPPING): the recorded record.
    template <typename Record>
    int InPlace(const std::string &node, const char *kind, Record *record);

    std::map<std::string, std::deque<int>> opens_;      // node -> the opens' errnos, in order
    std::map<std::string, std::deque<Answer>> answers_; // request -> its answers, in order
};

}  // namespace qevsim

#endif
