/*
 * Checks that TLoadedLibrary records in Problem() which library or call could not be used, and
 * that Check() throws EDralError carrying exactly that text, or nothing when all is well. It also
 * checks that the Sdl() and Sndfile() tables have their calls resolved.
 */
#include "lib/AudioLibraries.h"
#include "base/Errors.h"

#include <gtest/gtest.h>

TEST(AudioLibraries, ALibraryThatCannotBeUsedSaysWhichAndWhy) {
    const struct {
        const char* library;
        const char* call;
        const char* problem; // empty: usable
    } cases[] = {
        {"libsndfile.so.1", "sf_open", ""},
        {"libsndfile.so.1", "sf_no_such_call",
         "the sound library libsndfile.so.1 cannot be loaded (it has no sf_no_such_call)"},
        {"libno-such-sound.so.9", "sf_open",
         "the sound library libno-such-sound.so.9 cannot be loaded (libno-such-sound.so.9: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.library + std::string(" ") + c.call);
        TLoadedLibrary library(c.library);
        // The pointer starts null, and the test expects it to stay null whenever a problem is
        // reported.
        decltype(&sf_open) call = nullptr;
        library.Resolve(call, c.call);
        const QString problem = QString::fromUtf8(c.problem);
        if (problem.isEmpty())
            EXPECT_TRUE(library.Problem().isEmpty()) << library.Problem().toStdString();
        else
            EXPECT_TRUE(library.Problem().startsWith(problem)) << library.Problem().toStdString();
        EXPECT_EQ(call != nullptr, problem.isEmpty());
        if (problem.isEmpty()) {
            EXPECT_NO_THROW(library.Check());
        } else {
            try {
                library.Check();
                ADD_FAILURE() << "no exception";
            } catch (const EDralError& e) {
                EXPECT_EQ(e.Message(), library.Problem());
            }
        }
    }
    // The program's own: both there, with every call it makes.
    EXPECT_NE(Sdl().OpenAudioDevice, nullptr);
    EXPECT_NE(Sndfile().ReadShort, nullptr);
}
