// Display texts of the items of an object list: a caption and lines joined with line feeds.
#include <baselib/timeutil.h>
#include <baselib/translation.h>
#include <pkicore/objtexts.h>
#include <pkicore/profiles.h>

#include "securelink/objlist.h"

namespace {

TCString textOf(const TLyXDBDescriptor& record, std::uint32_t bit) {
    return record.text(bit);
}

// An empty text for a record without a date and time.
TCString dateTimeOf(const TLyXDBDescriptor& record) {
    return record.has(lyxFldDateTime) && record.dateTime != 0 ? dateTimeStr(record.dateTime, true)
                                                              : TCString();
}

TCString statusOf(const TLyXDBDescriptor& record) {
    return getXStatusText(record.status);
}

}  // namespace

int TLyXObjList::getListItem(const TLyXDBDescriptor* record, TCString& caption, TCString& text) {
    if (record == nullptr) {
        return -1;
    }
    switch (record->objectClass) {
        case lyxClassCertificate:
            return getCertListItem(record, caption, text);
        case lyxClassRequest:
        case lyxClassSignedRequest:
            return getReqListItem(record, caption, text);
        case lyxClassRevRequest:
            return getRevListItem(record, caption, text);
        default:
            return -1;
    }
}

int TLyXObjList::getCertListItem(const TLyXDBDescriptor* record, TCString& caption,
                                 TCString& text) {
    const TLyXDBDescriptor& r = *record;
    caption = textOf(r, lyxFldCaption);
    text =
        tcs::format("%s\n%s\n%s\n%s\n%s\n%s\n%s\n%s\n%s\n%s\n%s\n%s\n%s\n%s",
                    textOf(r, lyxFldText2).c_str(), textOf(r, lyxFldText3).c_str(),
                    statusOf(r).c_str(), udate2str(static_cast<std::uint32_t>(r.date1)).c_str(),
                    udate2str(static_cast<std::uint32_t>(r.date2)).c_str(), dateTimeOf(r).c_str(),
                    getProfileCaptionInt(r.profileId).c_str(), textOf(r, lyxFldText16).c_str(),
                    textOf(r, lyxFldText18).c_str(), textOf(r, lyxFldText17).c_str(),
                    textOf(r, lyxFldText4).c_str(), textOf(r, lyxFldId).c_str(),
                    getFlagsDescriprion(static_cast<std::uint32_t>(r.flags)).c_str(),
                    textOf(r, lyxFldText5).c_str());
    return r.status;
}

int TLyXObjList::getReqListItem(const TLyXDBDescriptor* record, TCString& caption, TCString& text) {
    const TLyXDBDescriptor& r = *record;
    caption = textOf(r, lyxFldCaption);
    const char* blocked =
        (r.status & kLyXStatusBlocked) != 0 ? vdnTranslateString(", блокирован") : "";
    text = tcs::format("%s\n%s\n%s\n%s%s\n%s\n%s\n%s\n%s\n%s\n%s\n%s\n%s",
                       textOf(r, lyxFldText2).c_str(), textOf(r, lyxFldText3).c_str(),
                       dateTimeOf(r).c_str(), statusOf(r).c_str(), blocked,
                       getProfileCaptionInt(r.profileId).c_str(), textOf(r, lyxFldText16).c_str(),
                       textOf(r, lyxFldText18).c_str(), textOf(r, lyxFldText17).c_str(),
                       textOf(r, lyxFldId).c_str(), textOf(r, lyxFldText5).c_str(),
                       textOf(r, lyxFldIssuerId).c_str(), textOf(r, lyxFldText10).c_str());
    return r.status;
}

int TLyXObjList::getRevListItem(const TLyXDBDescriptor* record, TCString& caption, TCString& text) {
    const TLyXDBDescriptor& r = *record;
    caption = textOf(r, lyxFldCaption);
    text = tcs::format("%s\n%s\n%s\n%s\n%s\n%s\n%s\n%s\n%s", textOf(r, lyxFldText2).c_str(),
                       textOf(r, lyxFldText3).c_str(), textOf(r, lyxFldSerial).c_str(),
                       getRevokedReason(r.revReason).c_str(), dateTimeOf(r).c_str(),
                       statusOf(r).c_str(), textOf(r, lyxFldText5).c_str(),
                       textOf(r, lyxFldIssuerId).c_str(), textOf(r, lyxFldId).c_str());
    return r.status;
}
