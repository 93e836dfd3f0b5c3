// Reading one field of an MPI structure out of message bytes, at the
// offset the shared declarations give it. A field beyond the bytes at hand
// reads as zero, as a short message's missing tail would.
#ifndef QEVSIM_MESSAGE_FIELDS_H
#define QEVSIM_MESSAGE_FIELDS_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace qevsim {

template <typename T>
T PeekAt(const std::vector<uint8_t> &bytes, size_t offset)
{
    static_assert(std::is_trivially_copyable<T>::value, "plain field");
    T value{};
    if (offset + sizeof(T) <= bytes.size())
    {
        memcpy(&value, bytes.data() + offset, sizeof(T));
    }
    return value;
}

// The bytes of a packed structure, to append to a reply or page.
template <typename T>
void Append(std::vector<uint8_t> *bytes, const T &record)
{
    static_assert(std::is_trivially_copyable<T>::value, "plain record");
    const uint8_t *p = reinterpret_cast<const uint8_t *>(&record);
    bytes->insert(bytes->end(), p, p + sizeof(T));
}

// A structure of zeros, for the fields to be filled in.
template <typename T>
T Zeroed()
{
    static_assert(std::is_trivially_copyable<T>::value, "plain record");
    T record;
    memset(&record, 0, sizeof record);
    return record;
}

// A structure read out of message bytes, zero beyond their end.
template <typename T>
T RecordOf(const std::vector<uint8_t> &bytes)
{
    static_assert(std::is_trivially_copyable<T>::value, "plain record");
    T record;
    memset(&record, 0, sizeof record);
    if (!bytes.empty())
    {
        memcpy(&record, bytes.data(), bytes.size() < sizeof record ? bytes.size() : sizeof record);
    }
    return record;
}

}  // namespace qevsim

#define QEVSIM_PEEK(bytes, type, field) \
    ::qevsim::PeekAt<decltype(type::field)>((bytes), offsetof(type, field))

#endif
