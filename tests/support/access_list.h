// Access lists and extended attributes of test files, set and read in the form the system keeps them.
#pragma once

#include <sys/types.h>
#include <sys/xattr.h>

#include <cstdint>
#include <string>

namespace access_list {

// A second user whom a list lets write a file, and an attribute of the file's own.
constexpr std::uint32_t kSecondUser = 12345;
constexpr const char* kAccessList = "system.posix_acl_access";
constexpr const char* kDefaultAccessList = "system.posix_acl_default";  // of a folder: what a new file in it gets
constexpr const char* kProjectAttribute = "user.project";
constexpr const char* kProject = "producer-consumer";

// The access list of a file of mode 0664 whose list lets the second user read and write it too (as a folder's
// default list, what every new file in the folder gets): a version, then a tag, permissions and id per entry.
inline std::string LettingTheSecondUserWrite()
{
    struct Entry {
        std::uint16_t tag;
        std::uint16_t permissions;
        std::uint32_t id;
    };
    constexpr std::uint32_t kVersion = 2;
    constexpr std::uint32_t kNoId = 0xffffffff;
    const Entry entries[] = {
        {0x01, 6, kNoId}, {0x02, 6, kSecondUser}, {0x04, 6, kNoId}, {0x10, 6, kNoId}, {0x20, 4, kNoId}};
    std::string list(reinterpret_cast<const char*>(&kVersion), sizeof kVersion);
    for (const Entry& entry : entries)
        list.append(reinterpret_cast<const char*>(&entry), sizeof entry);
    return list;
}

// The value of the file's extended attribute; empty when it has none.
inline std::string AttributeOf(const std::string& path, const char* name)
{
    char value[256];
    const ssize_t size = getxattr(path.c_str(), name, value, sizeof value);
    return size > 0 ? std::string(value, static_cast<std::size_t>(size)) : std::string();
}

}  // namespace access_list
