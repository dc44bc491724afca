/*
 * Checks by reference counts who keeps whom alive: a request holds its callback target until the
 * request is destroyed, and a response holds its request until the response is.
 */
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"

#include <gtest/gtest.h>

using veved2d::network::HttpRequest;
using veved2d::network::HttpResponse;

namespace httprequesttest {

class Receiver : public veved2d::Ref {
public:
    void onDone(veved2d::network::HttpClient*, HttpResponse*) {}
};

} // namespace httprequesttest

TEST(HttpRequestTest, TargetIsHeldUntilTheRequestDiesAndResponseHoldsRequest)
{
    auto* receiver = new httprequesttest::Receiver();
    auto* request = new HttpRequest();
    EXPECT_EQ(request->getRequestType(), HttpRequest::Type::UNKNOWN);
    EXPECT_EQ(request->getRequestData(), nullptr);
    request->setResponseCallback(receiver,
        static_cast<veved2d::network::SEL_HttpResponse>(&httprequesttest::Receiver::onDone));
    EXPECT_EQ(receiver->getReferenceCount(), 2u);

    auto* response = new HttpResponse(request);
    EXPECT_EQ(request->getReferenceCount(), 2u);
    EXPECT_FALSE(response->isSucceed());
    EXPECT_EQ(response->getResponseCode(), -1);
    response->release();
    EXPECT_EQ(request->getReferenceCount(), 1u);

    // This drops the last reference, so the request is destroyed and gives back its hold on the
    // receiver, whose count falls from 2 to 1.
    request->release();
    EXPECT_EQ(receiver->getReferenceCount(), 1u);
    receiver->release();
}
