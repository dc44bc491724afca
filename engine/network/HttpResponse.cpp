#include "engine/network/HttpResponse.h"

namespace veved2d {
namespace network {

HttpResponse::HttpResponse(HttpRequest* request)
    : _pHttpRequest(request)
{
    if (_pHttpRequest)
        _pHttpRequest->retain();
}

HttpResponse::~HttpResponse()
{
    if (_pHttpRequest)
        _pHttpRequest->release();
}

} // namespace network
} // namespace veved2d
