// Telling that the output's reader has gone: pipes and sockets with and without their other
// end, and outputs that cannot lose a reader.
#include "cli/closed_output.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>

#include <gtest/gtest.h>

namespace {

TEST(ClosedOutput, PipesAndSocketsWithAndWithoutTheirReader) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    EXPECT_TRUE(outputCanClose(ends[1]));
    EXPECT_FALSE(outputClosed(ends[1]));
    // A full pipe is still open.
    ASSERT_EQ(fcntl(ends[1], F_SETFL, O_NONBLOCK), 0);
    const char bytes[4096] = {};
    while (write(ends[1], bytes, sizeof bytes) > 0) {
    }
    EXPECT_FALSE(outputClosed(ends[1]));
    close(ends[0]);
    EXPECT_TRUE(outputClosed(ends[1]));
    close(ends[1]);

    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    EXPECT_TRUE(outputCanClose(pair[0]));
    EXPECT_FALSE(outputClosed(pair[0]));
    close(pair[1]);
    EXPECT_TRUE(outputClosed(pair[0]));
    close(pair[0]);
}

TEST(ClosedOutput, FilesAndDevicesNeverLoseTheirReader) {
    std::FILE *file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(outputCanClose(fileno(file)));
    EXPECT_FALSE(outputClosed(fileno(file)));
    std::fclose(file);
    const int null = open("/dev/null", O_WRONLY);
    ASSERT_GE(null, 0);
    EXPECT_FALSE(outputClosed(null));
    close(null);
    // A descriptor that is not open is no closed pipe either.
    EXPECT_FALSE(outputClosed(null));
}

}  // namespace
