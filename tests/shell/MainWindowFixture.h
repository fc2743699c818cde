#pragma once

#include "ScriptedQuestions.h"
#include "TestUtils.h"
#include "base/AppInfo.h"
#include "base/FileUtils.h"
#include "desktop/FileUtilsGui.h"
#include "document/DocumentSession.h"
#include "editor/SuperRichEdit.h"
#include "settings/SuperIniFile.h"
#include "shell/FormMain.h"
#include "statistics/PanelStats.h"

#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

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
        Editor().setFocus();
        return *Window;
    }
    TSuperRichEdit& Editor() { return Named<TSuperRichEdit>("rchMain"); }
    TPanelStats& InfoBar() { return Named<TPanelStats>("pnlStats"); }
    // A part of the window found by its name; the test ends when it is missing.
    template <class T>
    T& Named(const char* name) {
        T* found = Window->findChild<T*>(QLatin1String(name));
        if (!found)
            throw std::runtime_error(std::string("no ") + name + " in the main window");
        return *found;
    }
    // Changes the settings the way the settings dialog's OK does.
    void ChangeSettings(const std::function<void(TSettings&)>& change) {
        TSettings settings = Window->Settings();
        change(settings);
        Window->ChangeSettings(settings);
    }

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
