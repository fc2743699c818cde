#include "shell/SingleInstance.h"
#include "TestUtils.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

TEST(SingleInstance, SecondStartAsksTheFirstToComeToTheFront) {
    TProgramFolder dir;
    const QString config = dir.Path("dral.ini");
    TSingleInstance first(config);
    ASSERT_TRUE(first.Acquire());
    QSignalSpy activations(&first, &TSingleInstance::ActivationRequested);

    // Another configuration file is another instance.
    TSingleInstance other(dir.Path("other/dral.ini"));
    EXPECT_TRUE(other.Acquire());

    // The second start is refused and leaves its request for the first.
    TSingleInstance second(config);
    EXPECT_FALSE(second.Acquire());
    EXPECT_TRUE(activations.wait(5000));

    // Once the first lets go, a new start is the running instance.
    first.Release();
    TSingleInstance third(config);
    EXPECT_TRUE(third.Acquire());
}

TEST(SingleInstance, KeyDependsOnTheConfigurationFile) {
    EXPECT_EQ(TSingleInstance::KeyFor("/a/dral.ini"), TSingleInstance::KeyFor("/a/./dral.ini"));
    EXPECT_NE(TSingleInstance::KeyFor("/a/dral.ini"), TSingleInstance::KeyFor("/b/dral.ini"));
}
