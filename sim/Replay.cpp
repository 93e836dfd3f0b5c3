#include "Replay.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>

#include "Recording.h"
#include "Text.h"

namespace qevsim {

namespace {

std::vector<uint8_t> Bytes(const nlohmann::json &line, const char *key)
{
    std::vector<uint8_t> bytes;
    if (line.contains(key) && line[key].is_string())
    {
        const std::string hex = line[key].get<std::string>();
        bytes.resize(hex.size() / 2);
        if (hex.size() % 2 || !ParseHexBytes(hex, bytes.data()))
        {
            bytes.clear();
        }
    }
    return bytes;
}

std::string RecordKey(const std::string &node, const char *kind, const void *record, size_t size)
{
    return node + " " + kind + " in=" + RecordedHex(static_cast<const uint8_t *>(record), size);
}

std::string MpiKey(const std::string &node, uint32_t adapter, uint32_t timeout, const std::vector<uint8_t> &message,
                   const std::vector<uint8_t> &dataOut, uint32_t replySize, uint32_t dataInSize, uint32_t senseSize)
{
    return node + " MPI adapter=" + std::to_string(adapter) + " timeout=" + std::to_string(timeout) +
           " message=" + RecordedHex(RecordedMessage(message)) + " dataOut=" + RecordedHex(dataOut) +
           " sizes=" + std::to_string(replySize) + "," + std::to_string(dataInSize) + "," + std::to_string(senseSize);
}

uint32_t Number(const nlohmann::json &line, const char *key)
{
    return line.contains(key) && line[key].is_number_unsigned() ? line[key].get<uint32_t>() : 0;
}

}  // namespace

std::unique_ptr<ReplayAnswers> ReplayAnswers::Load(const std::string &path, std::string *error)
{
    std::ifstream in(path);
    if (!in)
    {
        *error = path + ": " + strerror(errno);
        return nullptr;
    }
    std::unique_ptr<ReplayAnswers> replay(new ReplayAnswers);
    std::string text;
    size_t number = 0;
    while (std::getline(in, text))
    {
        number++;
        const nlohmann::json line = nlohmann::json::parse(text, nullptr, false);
        if (line.is_discarded() || !line.is_object())
        {
            *error = path + ":" + std::to_string(number) + ": not a line of a capture";
            return nullptr;
        }
        if (number == 1)
        {
            if (line.value("capture", "") != "keldru-capture" || line.value("version", 0) != 1)
            {
                *error = path + ": not a capture of version 1";
                return nullptr;
            }
            continue;
        }
        const std::string op = line.value("op", "");
        const std::string node = line.value("node", "");
        Answer a;
        a.result = line.value("result", 0);
        a.error = line.value("errno", 0);
        if (op == "open")
        {
            replay->opens_[node].push_back(a.result < 0 ? a.error : 0);
            continue;
        }
        if (op != "ioctl")
        {
            continue;
        }
        const std::string request = line.value("request", "");
        std::string key;
        if (request == "IOC_INFO" || request == "MAPPING")
        {
            const std::vector<uint8_t> sent = Bytes(line, "in");
            key = RecordKey(node, request.c_str(), sent.data(), sent.size());
            a.out = Bytes(line, "out");
        }
        else if (request == "MPI")
        {
            key = MpiKey(node, Number(line, "adapter"), Number(line, "timeout"), Bytes(line, "message"),
                         Bytes(line, "dataOut"), Number(line, "replySize"), Number(line, "dataInSize"),
                         Number(line, "senseSize"));
            a.reply = Bytes(line, "reply");
            a.dataIn = Bytes(line, "dataIn");
            a.sense = Bytes(line, "sense");
        }
        else
        {
            continue;
        }
        replay->answers_[key].push_back(a);
    }
    return replay;
}

int ReplayAnswers::OpenError(const std::string &node)
{
    auto it = opens_.find(node);
    if (it == opens_.end())
    {
        return ENOENT;
    }
    if (it->second.size() > 1)
    {
        const int error = it->second.front();
        it->second.pop_front();
        return error;
    }
    return it->second.empty() ? 0 : it->second.front();
}

int ReplayAnswers::Take(const std::string &key, const std::string &what, Answer *answer)
{
    auto it = answers_.find(key);
    if (it == answers_.end() || it->second.empty())
    {
        const std::string line = "qevsim: replay: the capture has no answer to " + what + "\n";
        fputs(line.c_str(), stderr);
        return -EIO;
    }
    *answer = it->second.front();
    it->second.pop_front();
    return 0;
}

template <typename Record>
int ReplayAnswers::InPlace(const std::string &node, const char *kind, Record *record)
{
    Answer a;
    if (Take(RecordKey(node, kind, record, sizeof *record),
             node + " " + kind + " adapter=" + std::to_string(record->Header.AdapterNumber), &a) != 0)
    {
        return -EIO;
    }
    if (a.result < 0)
    {
        return -a.error;
    }
    memcpy(record, a.out.data(), std::min(a.out.size(), sizeof *record));
    return 0;
}

int ReplayAnswers::IocInfo(const std::string &node, DRIVER_IOC_INFO *record, std::string *)
{
    return InPlace(node, "IOC_INFO", record);
}

int ReplayAnswers::Mapping(const std::string &node, DRIVER_BUS_TARGET_MAPPING *record, std::string *)
{
    return InPlace(node, "MAPPING", record);
}

int ReplayAnswers::Mpi(const std::string &node, const MpiCommandFields &fields, const MpiRequest &request,
                       MpiReply *reply, size_t *, std::string *)
{
    Answer a;
    const std::string key = MpiKey(node, fields.header.AdapterNumber, fields.timeout, request.message,
                                   request.dataOut, fields.replySize, fields.replyDataSize, fields.senseSize);
    const uint8_t function = request.message.size() > 3 ? request.message[3] : 0;
    if (Take(key, node + " MPI adapter=" + std::to_string(fields.header.AdapterNumber) + " function=" +
                      Hex(function, 2) + " message=" + RecordedHex(RecordedMessage(request.message)),
             &a) != 0)
    {
        return -EIO;
    }
    if (a.result < 0)
    {
        return -a.error;
    }
    reply->reply = a.reply;
    reply->dataIn = a.dataIn;
    reply->sense = a.sense;
    return 0;
}

}  // namespace qevsim
