/*
 * Chooses result texts; comparing codes first keeps another call's message from being paired with
 * this code.
 */
#include "clientcodes.h"

#include "baselib/messages.h"
#include "jcmp/jcmpclient.h"

TCString resultMessage(const TCjCMPClient& client, TResult code) {
    if (code == client.lastCode() && !client.lastMessage().empty())
        return client.lastMessage();
    return BLIB_GetTextMessage(code);
}
