/*
 * Reads, strips and adds the "&" markers that Qt takes for keyboard keys. `assign` collects the
 * keys a menu already uses, then runs each unmarked text through `plain` and `withKey`, which
 * share one growing string of taken letters.
 */
#include "Spacewren/Design/Mnemonic.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace Spacewren::Mnemonic {

namespace {

// The key an action's text already marks, or a null character.
QChar markedKey(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            // A doubled "&" is a literal character, so both halves are skipped; a lone one at the
            // very end marks nothing.
            if (text[i + 1] == QLatin1Char('&')) {
                ++i;
                continue;
            }
            return text[i + 1].toLower();
        }
    }
    return {};
}

// Existing keys are all collected before any is given out; in a single pass a new key could clash
// with one marked further down.
void assign(const QList<QAction*>& actions) {
    QString taken;
    for (const QAction* action : actions) {
        if (const QChar key = markedKey(action->text()); !key.isNull()) {
            taken += key;
        }
    }
    for (QAction* action : actions) {
        if (!action->isSeparator() && markedKey(action->text()).isNull()) {
            // `withKey` escapes its input, so the text must be unescaped first, or "&&" would grow
            // to "&&&&".
            action->setText(withKey(plain(action->text()), taken));
        }
    }
}

} // namespace

QString escaped(const QString& text) {
    QString result = text;
    return result.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QString plain(const QString& text) {
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Drops the "&" and copies the next character unseen, so "&&" leaves one "&" and a
        // trailing "&" stays.
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) {
            ++i;
        }
        result += text[i];
    }
    return result;
}

QString withKey(const QString& text, QString& taken) {
    auto free = [&](qsizetype i) { return text[i].isLetterOrNumber() && !taken.contains(text[i].toLower()); };
    qsizetype chosen = -1;
    for (qsizetype i = 0; i < text.size() && chosen < 0; ++i) {
        const bool startsWord = i == 0 || !text[i - 1].isLetterOrNumber();
        if (startsWord && free(i)) {
            chosen = i;
        }
    }
    for (qsizetype i = 0; i < text.size() && chosen < 0; ++i) {
        if (free(i)) {
            chosen = i;
        }
    }
    if (chosen < 0) {
        return escaped(text);
    }
    taken += text[chosen].toLower();
    // The parts are escaped separately so that the new marker stays single. "Save As" with "s"
    // taken skips the S, picks the A and becomes "Save &As".
    return escaped(text.left(chosen)) + QLatin1Char('&') + escaped(text.mid(chosen));
}

void assign(QMenu& menu) {
    assign(menu.actions());
}

// Each menu starts with its own empty set of taken keys, so its items may reuse letters of the
// bar's titles.
void assign(QMenuBar& bar) {
    assign(bar.actions());
    for (QAction* action : bar.actions()) {
        if (QMenu* menu = action->menu()) {
            assign(*menu);
        }
    }
}

} // namespace Spacewren::Mnemonic
