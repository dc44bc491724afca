/*
 * Copies body bytes into the request and sets its old-style callback; a null buffer or a zero
 * length leaves the body empty.
 */
#include "engine/network/HttpRequest.h"

namespace veved2d {
namespace network {

HttpRequest::~HttpRequest() = default;

void HttpRequest::setRequestData(const char* buffer, size_t length)
{
    if (buffer && length)
        _requestData.assign(buffer, buffer + length);
    else
        _requestData.clear();
}

void HttpRequest::setResponseCallback(Ref* target, SEL_HttpResponse selector)
{
    _target = target;
    _selector = selector;
}

} // namespace network
} // namespace veved2d
