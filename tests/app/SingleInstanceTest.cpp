#include "app/SingleInstance.h"
#include "TestUtils.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
// What the code in its scope writes on standard error.
class TStandardErrorCapture {
public:
    explicit TStandardErrorCapture(const QString& file) : FFile(file) {
        std::fflush(stderr);
        FSaved = ::dup(2);
        const int fd =
            ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 2);
        ::close(fd);
    }
    ~TStandardErrorCapture() { Restore(); }
    QByteArray Text() {
        Restore();
        return ReadBytes(FFile);
    }

private:
    void Restore() {
        if (FSaved < 0)
            return;
        std::fflush(stderr);
        ::dup2(FSaved, 2);
        ::close(FSaved);
        FSaved = -1;
    }
    QString FFile;
    int FSaved = -1;
};

// A socket file left behind by a process that died: bound, never removed.
bool LeaveStaleSocket(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (size_t(name.size()) >= sizeof(address.sun_path))
        return false;
    std::copy(name.begin(), name.end(), address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return bound;
}
} // namespace

TEST(SingleInstance, SecondStartAsksTheFirstToComeToTheFront) {
    TProgramFolder dir;
    const QString config = dir.Path("dral.ini");
    TSingleInstance first(config);
    ASSERT_TRUE(first.Acquire());
    QSignalSpy activations(&first, &TSingleInstance::ActivationRequested);

    // Another configuration file is another instance.
    TSingleInstance other(dir.Path("other/dral.ini"));
    EXPECT_TRUE(other.Acquire());

    // Only the user may connect to the first's socket.
    struct stat socketStatus {};
    const QByteArray socket =
        QFile::encodeName(TSingleInstance::SocketPathFor(TSingleInstance::KeyFor(config)));
    ASSERT_EQ(::stat(socket.constData(), &socketStatus), 0);
    EXPECT_TRUE(S_ISSOCK(socketStatus.st_mode));
    EXPECT_EQ(socketStatus.st_mode & 0777, 0600u);

    // A peer that says something else is not heard; one that talks too much
    // is let go.
    for (const QByteArray& said : {QByteArray("hello\n"), QByteArray(200, 'x')}) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::copy(socket.begin(), socket.end(), address.sun_path);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ASSERT_EQ(::send(fd, said.constData(), size_t(said.size()), MSG_NOSIGNAL), said.size());
        if (said.size() > 64) {
            char byte;
            EXPECT_EVENTUALLY(::recv(fd, &byte, 1, MSG_DONTWAIT) == 0, 5000);
        }
        ::close(fd);
    }

    // The second start is refused and leaves its request for the first: the
    // one request heard.
    TSingleInstance second(config);
    EXPECT_FALSE(second.Acquire());
    EXPECT_TRUE(activations.wait(5000));
    EXPECT_EQ(activations.count(), 1);

    // Once the first lets go, a new start is the running instance.
    first.Release();
    TSingleInstance third(config);
    EXPECT_TRUE(third.Acquire());
}

TEST(SingleInstance, KeyDependsOnTheConfigurationFile) {
    EXPECT_EQ(TSingleInstance::KeyFor("/a/dral.ini"), TSingleInstance::KeyFor("/a/./dral.ini"));
    EXPECT_NE(TSingleInstance::KeyFor("/a/dral.ini"), TSingleInstance::KeyFor("/b/dral.ini"));
}

TEST(SingleInstance, ASocketThatCannotBeListenedOnLeavesTheProgramUnguardedAndSaysSo) {
    enum TInTheWay { Nothing, StaleSocket, Folder };
    const struct {
        const char* name;
        TInTheWay inTheWay;
        bool guarded;
    } cases[] = {
        {"free", Nothing, true},
        {"a stale socket is removed", StaleSocket, true},
        {"a folder cannot be removed", Folder, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TProgramFolder dir;
        const QString config = dir.Path("dral.ini");
        const QString socket = TSingleInstance::SocketPathFor(TSingleInstance::KeyFor(config));
        if (c.inTheWay == StaleSocket) {
            ASSERT_TRUE(LeaveStaleSocket(socket));
        } else if (c.inTheWay == Folder) {
            ASSERT_TRUE(QDir().mkpath(socket));
        }

        TSingleInstance first(config);
        QSignalSpy activations(&first, &TSingleInstance::ActivationRequested);
        QByteArray said;
        {
            TStandardErrorCapture capture(dir.Path("stderr"));
            EXPECT_TRUE(first.Acquire());
            said = capture.Text();
        }
        EXPECT_EQ(said.contains("running without the single-instance guard"), !c.guarded)
            << said.constData();

        // A later start is never left waiting for a window that cannot hear it:
        // either the first comes to the front, or both run.
        QElapsedTimer clock;
        clock.start();
        TSingleInstance second(config);
        if (c.guarded) {
            EXPECT_FALSE(second.Acquire());
            EXPECT_TRUE(activations.wait(5000));
        } else {
            TStandardErrorCapture capture(dir.Path("stderr2"));
            EXPECT_TRUE(second.Acquire());
            EXPECT_LT(clock.elapsed(), 2000);
        }
        second.Release();
        first.Release();
        if (c.inTheWay == Folder)
            QDir(socket).removeRecursively();
        else
            QFile::remove(socket);
    }
}
