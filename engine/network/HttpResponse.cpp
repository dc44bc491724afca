/*
 * Builds a response around its request, which the response then holds.
 */
#include "engine/network/HttpResponse.h"

namespace veved2d {
namespace network {

HttpResponse::HttpResponse(HttpRequest* request)
    : _pHttpRequest(request)
{
}

HttpResponse::~HttpResponse() = default;

} // namespace network
} // namespace veved2d
