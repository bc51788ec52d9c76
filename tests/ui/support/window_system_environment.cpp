// Starts the window system once for a test program (on Linux, Qt's offscreen
// platform unless another one is asked for) and shuts it down at the end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "ui/window_system.h"

namespace {

class WindowSystemEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
#ifndef _WIN32
        setenv("QT_QPA_PLATFORM", "offscreen", 0);  // Qt: no display needed
#endif
        session_ = std::make_unique<kanafix::ui::WindowSystemSession>();
        ASSERT_TRUE(session_->IsRunning());
    }
    void TearDown() override { session_.reset(); }

private:
    std::unique_ptr<kanafix::ui::WindowSystemSession> session_;
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(std::make_unique<WindowSystemEnvironment>().release());

}  // namespace
