// Renders the HSM token windows into PNG files:
//   kw_hsm_screenshots <folder> <language number>
#include <QApplication>
#include <QLineEdit>

#include "baselib/passwords.h"
#include "framework/guistyle.h"
#include "hsm/hsmtokenpropsdlg.h"
#include "hsm/hsmtokensform.h"
#include "hsmsamples.h"
#include "screenshots.h"

// Draws three windows from two sample tokens and hands each to the screenshot helper under its own
// name: the token form built with true, the same form built with false, and the properties dialog
// of the second token. The QApplication is made first because Qt allows no widget before it. argc
// counts the program name too, so fewer than two real arguments ends the run with 2.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) {
        return 2;
    }
    TCScreenshots shots(argv[1], argv[2]);
    setGuiStyle(QStringLiteral("Light Sky Blue"), false);
    setPassMinMax(8, 32, "");

    TCHSMTokens tokens;
    tokens.append(sampleToken("ЦСК основний", "5f3a9c01d2e4b7a8", 1, kHsmTokenCriticalKeys));
    tokens.append(sampleToken("Резервний токен", "0b44e1c97a2d3f60", 2, 0));
    TCNoHsmAnswers answers;
    TCHsmTokenWork work(tokens, answers);
    THSMTokensForm form(nullptr, work, true);
    form.selectDescriptor(tokens.at(1));
    shots.take(form, QStringLiteral("hsm_tokens"));

    THSMTokensForm readOnly(nullptr, work, false);
    shots.take(readOnly, QStringLiteral("hsm_tokens_select"));

    THsmTokenPropsDlg props(nullptr, tokens, *tokens.at(1));
    props.pinEdit()->setText(QStringLiteral("so-pin-1234"));
    props.confirmEdit()->setText(QStringLiteral("so-pin-1234"));
    shots.take(props, QStringLiteral("hsm_token_props"));
    return 0;
}
