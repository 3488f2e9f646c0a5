/*
 * Turns key presses and input-method commits into character codes and checks them against a
 * KeyRule's inclusive ranges. A KeyFilter is installed as an event filter on one or more boxes. It
 * lets passing codes through and swallows refused ones; under a Backspace rule it also sends the
 * box a synthetic backspace. Input-method commits are filtered code by code, and a changed commit
 * is re-sent as a new event that keeps the same composition state. TypingLimit separately blocks
 * typed characters and shortens commits once a line edit has no room left.
 */
#include "ui/keyfilter.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>
#include <algorithm>

namespace pttprog {

namespace {

constexpr char32_t kBackspace = 8;
constexpr char32_t kCarriageReturn = 13;
constexpr char32_t kCtrlV = 22;
constexpr char32_t kEscape = 27;
constexpr char32_t kDelete = 127;

// Codes below 32 and code 127 count as control codes. A key whose text is one of them types
// nothing, and TypingLimit never blocks them for lack of room.
bool IsControlCode(char32_t code) {
    return code < 32 || code == kDelete;
}

// The backspace goes through sendEvent to the box, so the box's filters see it as well. Every rule
// here passes code 8, so the backspace is never refused in turn.
void PerformBackspace(QObject* box) {
    QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    QCoreApplication::sendEvent(box, &backspace);
}

} // namespace

bool KeyRule::Passes(char32_t code) const {
    // This is a linear scan over the ranges, so a rule with no ranges passes nothing.
    for (const auto& [first, last] : passing) {
        if (code >= first && code <= last)
            return true;
    }
    return false;
}

const KeyRule& DigitsWithBackspace() {
    static const KeyRule rule{{{kBackspace, kBackspace}, {kCarriageReturn, kCarriageReturn}, {U'0', U'9'}},
                              RefusedKey::Backspace};
    return rule;
}

const KeyRule& Printable() {
    static const KeyRule rule{
        {{kBackspace, kBackspace}, {kCarriageReturn, kCarriageReturn}, {kCtrlV, kCtrlV}, {32, 127}},
        RefusedKey::Drop};
    return rule;
}

const KeyRule& DigitsOnly() {
    static const KeyRule rule{{{kBackspace, kBackspace}, {kCarriageReturn, kCarriageReturn}, {U'0', U'9'}},
                              RefusedKey::Drop};
    return rule;
}

std::optional<char32_t> TypedCharacter(const QKeyEvent& event) {
    const int key = event.key();
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return std::nullopt; // moves the focus; never reaches a box as a character
    case Qt::Key_Backspace:
        return kBackspace;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return kCarriageReturn;
    case Qt::Key_Escape:
        return kEscape;
    default:
        break;
    }
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    // Ctrl without Alt maps the letters A to Z onto 1 to 26, for example Ctrl+V gives Key_V -
    // Key_A + 1 = 22. Ctrl with any other key types nothing. Ctrl together with Alt falls through
    // and is judged by its text.
    if ((modifiers & Qt::ControlModifier) && !(modifiers & Qt::AltModifier)) {
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            return char32_t(key - Qt::Key_A + 1);
        return std::nullopt;
    }
    const QList<uint> text = event.text().toUcs4();
    // Keys with empty text or control text give none, so arrows, Delete and similar keys are never
    // filtered.
    if (text.isEmpty() || IsControlCode(text.front()))
        return std::nullopt;
    return char32_t(text.front());
}

FilteredCommit FilterCommit(const KeyRule& rule, const QString& committed) {
    FilteredCommit result;
    // Filtering goes by code point, so a character outside the Basic Multilingual Plane is judged
    // once, not as two halves.
    for (const uint ucs4 : committed.toUcs4()) {
        const char32_t code = ucs4;
        if (rule.Passes(code)) {
            result.kept += QString::fromUcs4(&code, 1);
        } else if (rule.refused == RefusedKey::Backspace) {
            if (result.kept.isEmpty())
                ++result.backspaces;
            else
                result.kept.chop(result.kept.back().isLowSurrogate() ? 2 : 1);
        }
    }
    return result;
}

KeyFilter::KeyFilter(KeyRule rule, QObject* parent)
    : QObject(parent)
    , rule_(std::move(rule)) {}

void KeyFilter::InstallOn(std::initializer_list<QWidget*> boxes) {
    for (QWidget* box : boxes)
        box->installEventFilter(this);
}

bool KeyFilter::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        // Returning true stops the event, so it never reaches the box.
        return FilterKeyPress(watched, static_cast<const QKeyEvent&>(*event));
    case QEvent::InputMethod:
        return FilterInputMethod(watched, static_cast<const QInputMethodEvent&>(*event));
    default:
        return false;
    }
}

bool KeyFilter::FilterKeyPress(QObject* box, const QKeyEvent& event) {
    const std::optional<char32_t> code = TypedCharacter(event);
    // Keys that type no code (Tab, arrows, Ctrl with a non-letter) always reach the box.
    if (!code || rule_.Passes(*code))
        return false;
    if (rule_.refused == RefusedKey::Backspace)
        PerformBackspace(box);
    return true;
}

bool KeyFilter::FilterInputMethod(QObject* box, const QInputMethodEvent& event) {
    const FilteredCommit filtered = FilterCommit(rule_, event.commitString());
    // A commit that passes unchanged is left alone and not re-sent.
    if (filtered.backspaces == 0 && filtered.kept == event.commitString())
        return false;
    // The backspaces go first, so they erase text already before the caret rather than the kept
    // characters.
    for (int i = 0; i < filtered.backspaces; ++i)
        PerformBackspace(box);
    // The composition state travels on unchanged; only the committed text is filtered.
    QInputMethodEvent replacement(event.preeditString(), event.attributes());
    replacement.setCommitString(filtered.kept, event.replacementStart(), event.replacementLength());
    // The replacement passes through this filter again. Every kept code passes and no backspace
    // remains, so it goes through unchanged instead of looping.
    QCoreApplication::sendEvent(box, &replacement);
    return true;
}

TypingLimit::TypingLimit(QLineEdit* box, int limit)
    : QObject(box)
    , box_(box)
    , limit_(limit) {
    box->installEventFilter(this);
}

int TypingLimit::Room() const {
    // Room is the limit minus the characters that will stay, which is the text length less the
    // selection that typing replaces. For example, limit 3 and text "12" with "2" selected gives 3
    // - (2 - 1) = 2.
    return limit_ - static_cast<int>(box_->text().size() - box_->selectedText().size());
}

bool TypingLimit::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const std::optional<char32_t> code = TypedCharacter(static_cast<const QKeyEvent&>(*event));
        const bool typesACharacter = code && !IsControlCode(*code);
        // Only presses that type a character are blocked when there is no room. Backspace, Enter
        // and Ctrl combinations still pass.
        return typesACharacter && Room() <= 0;
    }
    if (event->type() != QEvent::InputMethod)
        return false;
    const auto& input = static_cast<const QInputMethodEvent&>(*event);
    // Negative room, from a text set longer than the limit, counts as 0, so such a commit is cut
    // to nothing.
    const int room = std::max(0, Room());
    if (input.commitString().size() <= room)
        return false;
    QInputMethodEvent shortened(input.preeditString(), input.attributes());
    shortened.setCommitString(input.commitString().left(room), input.replacementStart(),
                              input.replacementLength());
    // The shortened commit comes back through this filter, now fits, and passes.
    QCoreApplication::sendEvent(box_, &shortened);
    return true;
}

KeyFilter* InstallKeyFilter(const KeyRule& rule, QObject* owner, std::initializer_list<QWidget*> boxes) {
    // The rule is copied into a new filter for each call. The filter's QObject parent is owner,
    // which deletes it.
    auto* filter = new KeyFilter(rule, owner);
    filter->InstallOn(boxes);
    return filter;
}

} // namespace pttprog
