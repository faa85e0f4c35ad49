// The plain way to count a file's byte values, for compare.sh to measure
// uniscan against: one thread, 1 MiB reads, four sub-tables so that runs of
// equal bytes do not wait on one counter. Prints the 256 counts.
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fputs("usage: histogram FILE\n", stderr);
    return 2;
  }
  const int fd = ::open(argv[1], O_RDONLY);
  if (fd < 0) {
    std::perror(argv[1]);
    return 1;
  }
  std::array<std::array<std::uint64_t, 256>, 4> sub{};
  std::vector<unsigned char> buffer(std::size_t{1} << 20);
  ssize_t got = 0;
  while ((got = ::read(fd, buffer.data(), buffer.size())) > 0) {
    const auto n = static_cast<std::size_t>(got);
    const unsigned char* p = buffer.data();
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
      ++sub[0][p[i]];
      ++sub[1][p[i + 1]];
      ++sub[2][p[i + 2]];
      ++sub[3][p[i + 3]];
    }
    for (; i < n; ++i) ++sub[0][p[i]];
  }
  ::close(fd);
  if (got < 0) {
    std::perror(argv[1]);
    return 1;
  }
  for (std::size_t v = 0; v < 256; ++v)
    std::printf("%zu %llu\n", v,
                static_cast<unsigned long long>(sub[0][v] + sub[1][v] + sub[2][v] + sub[3][v]));
  return 0;
}
