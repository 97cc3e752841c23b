/*
 * Starts libcurl once per process and turns curl result codes into the Italian words shown to the
 * user.
 */
#include "platform/http/CurlSupport.h"

#include <mutex>

using namespace Qt::StringLiterals;

namespace rovenzia::curl {

void initOnce()
{
    // call_once runs curl_global_init a single time, even when several threads call initOnce
    // together.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

QString failureText(CURLcode code)
{
    // libcurl's own texts are English: the user reads these words instead.
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return u"nome del server sconosciuto"_s;
    case CURLE_COULDNT_CONNECT:
        return u"connessione rifiutata o server non raggiungibile"_s;
    case CURLE_OPERATION_TIMEDOUT:
        return u"tempo di attesa scaduto"_s;
    case CURLE_PEER_FAILED_VERIFICATION:
    // A failed verification and an unusable certificate file read the same to the user.
    case CURLE_SSL_CACERT_BADFILE:
        return u"certificato del server non valido"_s;
    case CURLE_SSL_CONNECT_ERROR:
        return u"errore nella connessione sicura"_s;
    case CURLE_UNSUPPORTED_PROTOCOL:
        return u"protocollo non ammesso"_s;
    case CURLE_GOT_NOTHING:
        return u"il server non ha risposto"_s;
    case CURLE_WEIRD_SERVER_REPLY:
        return u"risposta del server non valida"_s;
    case CURLE_RECV_ERROR:
        return u"errore nella ricezione dei dati dal server"_s;
    case CURLE_SEND_ERROR:
        return u"errore nell'invio dei dati al server"_s;
    case CURLE_LOGIN_DENIED:
        return u"accesso negato dal server"_s;
    case CURLE_REMOTE_ACCESS_DENIED:
        return u"il server ha rifiutato la richiesta"_s;
    default:
        // Unlisted codes keep their number, so such a failure can still be traced.
        return u"errore di comunicazione (codice %1)"_s.arg(static_cast<int>(code));
    }
}

} // namespace rovenzia::curl
