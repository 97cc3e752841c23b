#include "platform/http/CurlSupport.h"

#include <mutex>

using namespace Qt::StringLiterals;

namespace rovenzia::curl {

void initOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

QString failureText(CURLcode code, const char *detail)
{
    QString what;
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        what = u"nome del server sconosciuto"_s;
        break;
    case CURLE_COULDNT_CONNECT:
        what = u"connessione rifiutata o server non raggiungibile"_s;
        break;
    case CURLE_OPERATION_TIMEDOUT:
        what = u"tempo di attesa scaduto"_s;
        break;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        what = u"certificato del server non valido"_s;
        break;
    case CURLE_SSL_CONNECT_ERROR:
        what = u"errore nella connessione sicura"_s;
        break;
    case CURLE_UNSUPPORTED_PROTOCOL:
        what = u"protocollo non ammesso"_s;
        break;
    case CURLE_GOT_NOTHING:
        what = u"il server non ha risposto"_s;
        break;
    default:
        what = QString::fromUtf8(curl_easy_strerror(code));
        break;
    }
    if (detail && *detail)
        what += u" ("_s + QString::fromUtf8(detail).trimmed() + u')';
    return what;
}

} // namespace rovenzia::curl
