#pragma once

#include "ScriptedQuestions.h"
#include "TestUtils.h"
#include "base/AppInfo.h"
#include "base/FileUtils.h"
#include "settings/SuperIniFile.h"
#include "desktop/FileUtilsGui.h"
#include "shell/FormMain.h"
#include "editor/SuperRichEdit.h"

#include <QTest>
#include <gtest/gtest.h>
#include <memory>

// The main window of a program in a fresh program folder, with questions
// answered in advance.
class MainWindowTest : public ::testing::Test {
public:
    void SetUp() override {
        InitAppInfo(Folder.Path("dral"), "1.0.0.0");
        InitConfigStore(Folder.Path("dral"));
    }
    void TearDown() override {
        Window.reset();
        DoneConfigStore();
        DoneAppInfo();
    }

    TfrmMain& Start(const QStringList& arguments = {}) {
        Window = std::make_unique<TfrmMain>(arguments);
        Window->show();
        Window->rchMain->setFocus();
        return *Window;
    }
    TSuperRichEdit& Editor() { return *Window->rchMain; }

    // Types ASCII text into the editor through the whole key path.
    void Type(const QString& text) { QTest::keyClicks(&Editor(), text); }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(&Editor(), key, modifiers);
    }

    QString Doc(const QString& name) const { return Folder.Path(name); }

    TProgramFolder Folder;
    TScriptedQuestions Questions;
    std::unique_ptr<TfrmMain> Window;
};
