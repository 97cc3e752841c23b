// The SMS gateway's reply: the body of the HTTP answer, up to the size the
// HTTP client accepts, read as the send and the credit request read it.
#include "FuzzSupport.h"

#include "messaging/SmsText.h"
#include "platform/http/HttpClient.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (qsizetype(size) > rovenzia::HttpClient::MaxReplySize)
        return -1;
    fuzz::application();
    const QString reply = smsText(fuzz::bytes(data, size));
    TSkebbyResponse sent;
    ParseSendResponse(reply, sent);
    TSkebbyResponse credit;
    ParseCreditResponse(reply, credit);
    // What the user is told of an odd reply is one short text.
    ExplainUnexpectedReply(reply, size % 2 ? 500 : 200, sent);
    if (sent.status != u"success"_qs && sent.status != u"failed"_qs && sent.message.size() > 400)
        std::abort();
    return 0;
}
