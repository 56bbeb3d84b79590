// The fields whose key releases the forms act on (checks, a dirty page, Enter saving, Shift+Delete
// deleting a line), each with the key events a real X server hands over: a shortcut whose keys come up
// in another order than they went down (Ctrl+A with Ctrl released first), and a key pressed in a
// message box whose release lands on the field once the box has gone. Neither is typing: no check, no
// balloon, no box, no enabled Apply and nothing over the line. A key typed in the field still is.

#include "correction/ui/TViewLookupEditor.h"
#include "params/ui/TParamAdjustRange.h"
#include "params/ui/TParamExtrasView.h"
#include "params/ui/TParamSetpointDelay.h"
#include "params/ui/TParamSignalView.h"
#include "params/ui/TParamViewAlarm.h"
#include "pressure/ui/TFormAnalogNullpunktVerschiebung.h"

#include "../PageSimFixture.h"
#include "Justierung/TDocLookup.h"
#include "comm/enumOrderID.h"
#include "foundation/NumberRoutines.h"
#include "shell/SProjectManager.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace params_ui_KeyReleasesOfTheFields_test {

namespace {

// X keycodes of a pc105 keyboard, which Qt hands on as native scan codes.
quint32 scanCode(Qt::Key key) {
    switch (key) {
    case Qt::Key_Control:
        return 37;
    case Qt::Key_Shift:
        return 50;
    case Qt::Key_A:
        return 38;
    case Qt::Key_Return:
        return 36;
    case Qt::Key_Delete:
        return 119;
    case Qt::Key_5:
        return 14;
    default:
        return 0;
    }
}

struct KeyEvent {
    QEvent::Type type;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers; // X's state: the modifiers held before the event
};

void send(QWidget* field, const std::vector<KeyEvent>& keys) {
    for (const KeyEvent& k : keys) {
        const QString text = k.key == Qt::Key_Return ? QStringLiteral("\r")
                             : k.key == Qt::Key_5    ? QStringLiteral("5")
                             : k.key == Qt::Key_A    ? QString(QChar(k.modifiers & Qt::ControlModifier ? 1 : 'a'))
                                                     : QString();
        QKeyEvent event(k.type, k.key, k.modifiers, scanCode(k.key), 0, 0, text);
        QApplication::sendEvent(field, &event);
    }
}

constexpr auto Down = QEvent::KeyPress;
constexpr auto Up = QEvent::KeyRelease;
constexpr Qt::KeyboardModifiers None = Qt::NoModifier;
constexpr Qt::KeyboardModifiers Ctrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers Shift = Qt::ShiftModifier;

// xdotool's ctrl+a as xev showed it under Xvfb: Ctrl up before the "a", which comes up without Ctrl.
const std::vector<KeyEvent> kCtrlAUnderX = {
    {Down, Qt::Key_Control, None}, {Down, Qt::Key_A, Ctrl}, {Up, Qt::Key_Control, Ctrl}, {Up, Qt::Key_A, None}};

// One field of a form, opened afresh for each key sequence.
struct OpenField {
    std::shared_ptr<QWidget> form;
    QWidget* field = nullptr;
    // The key the field acts on when typed, with the modifier it needs.
    Qt::Key key = Qt::Key_Return;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    // Whether the form took a key as input, seen as the user sees it (Apply enabled by the page's
    // timer, a grid line gone) or on the line (a write).
    std::function<bool()> reacted;
};

class FieldKeys : public PageSim {
protected:
    void SetUp() override {
        PageSim::SetUp();
        SetDecimalSeparator('.');
        SProjectManager::DeleteInstance();
        sim::InstrumentConfig config;
        config.version = "6.0.11";
        config.serial = 600011;
        config.pressureController = true;
        serve(config);
        // The zero-shift window works on the voltage output's coefficient.
        ASSERT_TRUE(device->setValue(VoltageOutActive, "1", true));
        for (int column = 0; column < 4; ++column)
            doc.GetColumns()[column] = TListRowElement(kColumns[column].name, kColumns[column].heading - 1,
                                                       kColumns[column].heading, true, true, false, false,
                                                       {""}, 2, kColumns[column].unit, 0);
        for (float nominal : {100.0f, 50.0f, 10.0f})
            doc.InsertElement(static_cast<int>(doc.GetElementList().size()),
                              TListElement(&doc, nominal, nominal, nominal), false);
        doc.SetModified(false);
    }
    void TearDown() override {
        SProjectManager::DeleteInstance();
        PageSim::TearDown();
    }

    std::size_t writeCount() const {
        const auto log = bus.requestLog();
        return static_cast<std::size_t>(std::count_if(log.begin(), log.end(), [](const sim::ModbusRequest& r) {
            return r.function == 6 || r.function == 16;
        }));
    }

    // A parameter page shown for the instrument; its field; the page reacts when its timer then
    // enables Apply.
    template <class Page>
    OpenField page(const std::function<QWidget*(Page&)>& field,
                   const std::function<void(Page&)>& prepare = {}) {
        auto shown = std::make_shared<Page>();
        shown->ShowPage();
        shown->show();
        if (prepare)
            prepare(*shown);
        shown->Logic().markDirty(false);
        shown->Timer2Timer();
        Page* raw = shown.get();
        OpenField open;
        open.form = shown;
        open.field = field(*shown);
        open.reacted = [raw] {
            raw->Timer2Timer();
            return raw->BtnApply->isEnabled();
        };
        return open;
    }

    struct Column {
        const char* name;
        int heading;
        const char* unit;
    };
    static constexpr Column kColumns[] = {
        {"Nominal", 535, "[%]"}, {"DUT", 537, "ln/min"}, {"Reference", 539, "ln/min"}, {"Error", 541, "[%]"}};
    TDocLookup doc;
};

TEST_F(FieldKeys, AShortcutOrAKeyPressedInABoxIsNoInputInAnyFieldButATypedKeyIs) {
    const auto checkbox = [](QCheckBox* box) {
        const QSignalBlocker quiet(box);
        box->setChecked(true);
    };
    struct Case {
        const char* name;
        std::function<OpenField()> open;
    };
    const Case cases[] = {
        {"range page, range",
         [this] { return page<TParamAdjustRange>([](auto& p) { return p.LEditBereich; }); }},
        {"range page, dynamic",
         [this] { return page<TParamAdjustRange>([](auto& p) { return p.LEditDynamic; }); }},
        {"signals page, set-point minimum",
         [this] { return page<TParamSignalView>([](auto& p) { return p.EditSetPointMin; }); }},
        {"signals page, expert box",
         [this] { return page<TParamSignalView>([](auto& p) { return p.CheckExpert; }); }},
        {"alarm page, delay",
         [this] { return page<TParamViewAlarm>([](auto& p) { return p.Verzug; }); }},
        {"set-point delay page",
         [this, checkbox] {
             return page<TParamSetpointDelay>([](auto& p) { return p.EditSetpointDelay; },
                                                [checkbox](auto& p) {
                                                    checkbox(p.CheckboxSetpointDelayActive);
                                                    p.EditSetpointDelay->setEnabled(true);
                                                });
         }},
        {"extras page, gas name",
         [this] { return page<TParamExtrasView>([](auto& p) { return p.txtLongGas; }); }},
        {"zero-shift window",
         [this] {
             auto window = std::make_shared<TFormAnalogNullpunktVerschiebung>(nullptr, device);
             window->show();
             clearLogs();
             OpenField open;
             open.form = window;
             open.field = window->EditAnalogNullpunktVerschiebung;
             open.reacted = [this] { return !writes(AdcVoltage_k0).empty(); };
             return open;
         }},
        {"lookup editor's grid",
         [this] {
             auto editor = std::make_shared<TViewLookupEditor>();
             editor->SetDocument(&doc);
             editor->UpdateView();
             editor->resize(600, 300);
             editor->show();
             editor->StringGrid1->setCurrentCell(2, 1);
             const std::size_t points = doc.GetElementList().size();
             OpenField open;
             open.form = editor;
             open.field = editor->StringGrid1;
             open.key = Qt::Key_Delete;
             open.modifiers = Qt::ShiftModifier;
             open.reacted = [this, points] { return doc.GetElementList().size() != points; };
             return open;
         }},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            OpenField open = c.open();
            ASSERT_TRUE(open.field);
            open.field->setFocus();
            clearLogs();
            screen.clear();
            send(open.field, kCtrlAUnderX);
            EXPECT_FALSE(open.reacted()) << "Ctrl+A under X";
            // The box's key went down in the box; only its release reaches the field.
            send(open.field, {{Up, open.key, open.modifiers}});
            EXPECT_FALSE(open.reacted()) << "a key pressed in a box";
            EXPECT_TRUE(screen.boxes().empty());
            EXPECT_TRUE(screen.balloons().empty());
            EXPECT_EQ(writeCount(), 0u) << "nothing over the line";
        }
        {
            // A press and its release in the field: the field's own key, input as before.
            OpenField open = c.open();
            open.field->setFocus();
            std::vector<KeyEvent> typed;
            if (open.modifiers & Qt::ShiftModifier)
                typed.push_back({Down, Qt::Key_Shift, None});
            typed.push_back({Down, open.key, open.modifiers});
            typed.push_back({Up, open.key, open.modifiers});
            send(open.field, typed);
            EXPECT_TRUE(open.reacted()) << "typed in the field";
        }
    }
}

} // namespace

} // namespace params_ui_KeyReleasesOfTheFields_test
