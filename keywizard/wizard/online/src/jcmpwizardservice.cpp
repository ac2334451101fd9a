/*
 * Binds the registration client to the window's container, gives it the service address and CA
 * file, and hands out its status table as HTML.
 */
#include "online/jcmpwizardservice.h"

TCJcmpWizardService::TCJcmpWizardService(TLyX509Csp& csp, const TCString& baseUrl,
                                         const TCString& trustedCaFile)
    : client_(&csp) {
    client_.setBaseUrl(baseUrl);
    if (!trustedCaFile.empty())
        client_.setTrustedCaFile(trustedCaFile);  // an unreadable file leaves chains refused
}

TCString TCJcmpWizardService::statusTable() {
    TCString html;
    client_.statusTable(html, true);
    return html;
}
