#include "dialogs/viewrules.h"

#include "baselib/translation.h"
#include "baselib/translit.h"
#include "pkicore/x509.h"

namespace {

TCString quoted(const TCString& text) {
    return "\"" + text + "\"";
}

}  // namespace

TCString printableHtml(const std::vector<const TLyX509Base*>& objects) {
    static const TCString bodyStart = "<body>";
    static const TCString bodyEnd = "</body>";
    TCString head;
    TCString bodies;
    for (const TLyX509Base* object : objects) {
        if (object == nullptr) {
            continue;
        }
        TCString page;
        object->htmlDescription(page, 1);
        const auto start = page.find(bodyStart);
        const auto end = page.rfind(bodyEnd);
        if (start == TCString::npos || end == TCString::npos || end < start) {
            continue;
        }
        if (head.empty()) {
            head = page.substr(0, start + bodyStart.size());
        } else {
            bodies += "<div style=\"page-break-before: always\"></div>";
        }
        bodies += page.substr(start + bodyStart.size(), end - start - bodyStart.size());
    }
    return head.empty() ? TCString() : head + bodies + "</body></html>";
}

TCString checkObjectCaption(const TLyX509Base& object) {
    TCString caption = object.gi_caption();
    const TCString owner = object.ownerName();
    if (!owner.empty()) {
        caption += vdnTranslateString(", владелец - ") + quoted(owner);
    }
    return caption;
}

TCString objectTabTitle(const TLyX509Base& object) {
    const TCString owner = object.ownerName();
    if (object.getClass() == lyxClassCrl) {
        return tcs::format(vdnTranslateString("%s, издатель: %s"), object.caption().c_str(),
                           owner.c_str());
    }
    TCString title = tcs::format(vdnTranslateString("%s ключа%s"), object.caption().c_str(),
                                 object.getKindDescirption(false).c_str());
    if (!owner.empty()) {
        title += vdnTranslateString(" владельца  ") + quoted(owner);
    }
    return title;
}

TCString signerTabTitle(int signedClass, const TLyX509Base& signer) {
    const bool issued =
        signedClass == lyxClassCertificate || signedClass == 6 || signedClass == lyxClassCrl;
    return TCString(issued ? vdnTranslateString("Издатель: ")
                           : vdnTranslateString("Удостоверитель: ")) +
           quoted(signer.ownerName());
}

TCString requestTabTitle(const TLyX509Base& request) {
    return tcs::format(vdnTranslateString("Запрос на сертификат ключа%s владельца "),
                       request.getKindDescirption(false).c_str()) +
           quoted(request.ownerName());
}

TCString proposedCertificateFileName(const TLyX509& certificate) {
    if (certificate.isCA()) {
        return certificate.getSubjectSerial() + ".crt";
    }
    return uaTranslitFileName(certificate.ownerName()) + ".crt";
}

int certificateImageIndex(std::uint32_t kindFlags) {
    struct Rule {
        std::uint32_t bit;
        int image;
    };
    static constexpr Rule rules[] = {
        {0x400, 13}, {0x1, 14}, {0x2000, 11}, {0x20000, 9}, {0x10000, 8}};
    for (const auto& rule : rules) {
        if (kindFlags & rule.bit) {
            return rule.image;
        }
    }
    return 12;
}

bool chainRowHighlighted(std::uint32_t kindFlags) {
    return (kindFlags & 0x10000) != 0 && (kindFlags & 0x20000) == 0;
}

std::vector<int> redundantSeparators(const std::vector<TCToolButtonState>& buttons) {
    std::vector<int> removed;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (!buttons[i].separator) {
            continue;
        }
        for (std::size_t next = i + 1; next < buttons.size(); ++next) {
            if (buttons[next].separator) {
                removed.push_back(static_cast<int>(i));
                break;
            }
            if (buttons[next].visible) {
                break;
            }
        }
    }
    return removed;
}
