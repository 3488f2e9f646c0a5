/*
 * Adds one checkable action per language to the window's right-click menu. The actions share an
 * exclusive group, and the running language starts checked. Picking an action stores that language
 * with KeepWindowLanguage. If it differs from the running language, a notice in both languages
 * says the change applies at the next start.
 */
#include "ui/language_choice.h"

#include "ui/messagebox.h"
#include "ui/startup.h"

#include <QAction>
#include <QActionGroup>
#include <QWidget>

namespace pttprog {

namespace {

// Each name in its own language, and the notice in both: it must be read whichever is shown.
struct Choice {
    Language language;
    const char16_t* name;
};
constexpr Choice kChoices[] = {{Language::Chinese, u"中文"}, {Language::English, u"English"}};
constexpr char16_t kTakenAtNextStart[] =
    u"语言将在下次启动程序时更改。\nThe language changes when the program is started again.";

} // namespace

void OfferLanguageChoice(QWidget* window) {
    auto* group = new QActionGroup(window);
    for (const Choice& choice : kChoices) {
        auto* action = new QAction(QString::fromUtf16(choice.name), group);
        action->setObjectName(QStringLiteral("language_") + LanguageCode(choice.language));
        action->setCheckable(true);
        action->setChecked(choice.language == CurrentLanguage());
        QObject::connect(action, &QAction::triggered, window, [window, language = choice.language] {
            KeepWindowLanguage(language);
            // Picking the running language only stores it again and shows nothing.
            if (language != CurrentLanguage())
                ShowMessage(window, QString::fromUtf16(kTakenAtNextStart));
        });
        window->addAction(action);
    }
    window->setContextMenuPolicy(Qt::ActionsContextMenu);
}

} // namespace pttprog
