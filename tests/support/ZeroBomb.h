#pragma once

// A gzip stream of many zeros built from one compressed block repeated, so
// a test makes a gigabyte's worth in a moment; and the memory a call takes
// at its peak, measured in a child process.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// count zeros (a multiple of 1 MiB) as a gzip stream of about count / 1000
// bytes.
inline std::string gzipOfZeros(uint64_t count)
{
    const std::vector<unsigned char> zeros(1u << 20, 0);
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // Deflates one MiB and resets the history: every later MiB gives the
    // same bytes.
    auto block = [&](int flush, bool withInput) {
        std::string out(8192, '\0');
        stream.next_in = const_cast<Bytef*>(zeros.data());
        stream.avail_in = withInput ? static_cast<uInt>(zeros.size()) : 0;
        stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
        stream.avail_out = static_cast<uInt>(out.size());
        deflate(&stream, flush);
        out.resize(out.size() - stream.avail_out);
        return out;
    };
    std::string body = block(Z_FULL_FLUSH, true);
    const std::string repeated = block(Z_FULL_FLUSH, true);
    const uint64_t blocks = count >> 20;
    for (uint64_t i = 1; i < blocks; ++i)
        body += repeated;
    body += block(Z_FINISH, false);
    deflateEnd(&stream);

    uLong crc = crc32(0, nullptr, 0);
    for (uint64_t i = 0; i < blocks; ++i)
        crc = crc32(crc, zeros.data(), static_cast<uInt>(zeros.size()));
    std::string out = {'\x1f', '\x8b', 8, 0, 0, 0, 0, 0, 0, 3};
    out += body;
    for (uint64_t word : {static_cast<uint64_t>(crc), count})
        for (int shift = 0; shift < 32; shift += 8)
            out.push_back(static_cast<char>((word >> shift) & 0xFF));
    return out;
}

struct MeasuredCall {
    bool result = false;
    long addedBytes = 0; // the most resident memory the call added
};

// Runs the call in a child process; what it returns and the resident size it
// reached past the one it started with.
inline MeasuredCall measuredCall(const std::function<bool()>& call)
{
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(call() ? 0 : 1);
    int status = 0;
    rusage usage{};
    MeasuredCall measured;
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child)
        return measured;
    measured.result = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    measured.addedBytes = usage.ru_maxrss * 1024 - resident * ::sysconf(_SC_PAGESIZE);
    return measured;
}

} // namespace testsupport
