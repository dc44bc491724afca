#pragma once

// A studio scene whose root (action tag 11) has two single-frame
// inner-action frames of its own action jumping to each other: the one at 0
// to 10, the one at 10 to 0.

namespace testsupport {

inline const char* innerBounceCsd()
{
    return R"(<GameFile>
  <PropertyGroup Name="bounce" Type="Node" ID="3c1f6a2e-0000-4000-8000-000000000146" Version="3.10.0.0" />
  <Content ctype="GameProjectContent">
    <Content>
      <Animation Duration="20" Speed="1.0000">
        <Timeline ActionTag="11" Property="ActionValue">
          <InnerActionFrame FrameIndex="0" Tween="False" InnerActionType="SingleFrame" SingleFrameIndex="10" />
          <InnerActionFrame FrameIndex="10" Tween="False" InnerActionType="SingleFrame" SingleFrameIndex="0" />
        </Timeline>
      </Animation>
      <ObjectData Name="bounce" ActionTag="11" Tag="11" ctype="GameNodeObjectData">
        <Size X="0.0000" Y="0.0000" />
        <Children />
      </ObjectData>
    </Content>
  </Content>
</GameFile>
)";
}

} // namespace testsupport
