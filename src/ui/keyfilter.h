#pragma once
// Key filters for edit boxes. A filter sees each typed character code, as the keyboard and the
// input method deliver it, and lets it through, drops it, or turns it into a backspace. Which
// codes pass and what happens to the others is data; one filter object serves several boxes.

#include <QObject>
#include <QString>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

class QKeyEvent;
class QLineEdit;
class QInputMethodEvent;
class QWidget;

namespace pttprog {

enum class RefusedKey {
    Drop,      // the keystroke is lost
    Backspace, // the box deletes the character before the caret instead
};

struct KeyRule {
    std::vector<std::pair<char32_t, char32_t>> passing; // inclusive ranges of character codes
    RefusedKey refused;

    bool Passes(char32_t code) const;
};

// Octet boxes: digits, backspace and Enter; anything else acts as a backspace (Ctrl+V too).
const KeyRule& DigitsWithBackspace();
// Text boxes: backspace, Enter, Ctrl+V (paste) and codes 32 to 127; anything else is dropped.
const KeyRule& Printable();
// Number boxes that drop what they refuse: digits, backspace and Enter only.
const KeyRule& DigitsOnly();

// The character code a key press types: 8 for backspace, 13 for Enter, 1 to 26 for Ctrl with a
// letter (22 for Ctrl+V), 27 for Escape, else the code of its text. None for keys that type
// nothing (Tab, arrows, Delete, Ctrl with a non-letter ...).
std::optional<char32_t> TypedCharacter(const QKeyEvent& event);

// What a text committed by an input method becomes under a rule: the backspaces to perform
// first (those that reach past the committed text itself) and the characters kept.
struct FilteredCommit {
    int backspaces = 0;
    QString kept;
};
FilteredCommit FilterCommit(const KeyRule& rule, const QString& committed);

class KeyFilter : public QObject {
    Q_OBJECT
public:
    KeyFilter(KeyRule rule, QObject* parent);

    void InstallOn(std::initializer_list<QWidget*> boxes);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool FilterKeyPress(QObject* box, const QKeyEvent& event);
    bool FilterInputMethod(QObject* box, const QInputMethodEvent& event);

    KeyRule rule_;
};

// The most characters typing puts into a box. Unlike QLineEdit's own limit it leaves alone what a
// program sets (a read shows the radio's value whole) and what is pasted or dropped (the write
// checks that), so nothing is ever cut silently.
class TypingLimit : public QObject {
    Q_OBJECT
public:
    TypingLimit(QLineEdit* box, int limit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int Room() const; // characters typing may still add, the selection being replaced
    QLineEdit* box_;
    int limit_;
};

// Creates a filter owned by owner and installs it on the boxes.
KeyFilter* InstallKeyFilter(const KeyRule& rule, QObject* owner, std::initializer_list<QWidget*> boxes);

} // namespace pttprog
