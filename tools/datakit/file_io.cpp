/*
 * Replaces a host file's contents with the given bytes; success needs the full write and a
 * successful close, which flushes buffered data.
 */
#include "datakit/datakit.h"

#include <cstdio>

namespace datakit {

bool write_file(const std::string& host_path, const Bytes& data) {
    std::FILE* f = std::fopen(host_path.c_str(), "wb");
    if (!f) return false;
    bool ok = data.empty() || std::fwrite(data.data(), 1, data.size(), f) == data.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace datakit
