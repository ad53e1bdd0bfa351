// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "theme/motion.h"
#include "theme/palette_context.h"

#include <QMainWindow>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace orvel::test {

// A shown, active main window whose central widget hosts the overlays under test.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every test starts in the light theme with motion on, whatever ran before.
        PaletteContext::instance().publish(AppPalette::light(), 0.0);
        motion::setEnabled(true);
        window = std::make_unique<QMainWindow>();
        central = new QWidget(window.get());
        column = new QVBoxLayout(central);
        window->setCentralWidget(central);
        window->resize(420, 720);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    void TearDown() override { window.reset(); }

    std::unique_ptr<QMainWindow> window;
    QWidget* central = nullptr;
    QVBoxLayout* column = nullptr;
};

} // namespace orvel::test
