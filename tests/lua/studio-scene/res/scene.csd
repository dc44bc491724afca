<GameFile>
  <PropertyGroup Name="scene" Type="Node" Version="3.10.0.0"/>
  <Content ctype="GameProjectContent">
    <Content>
      <Animation Duration="30" Speed="1.0">
        <Timeline ActionTag="5" Property="Position">
          <PointFrame FrameIndex="0" X="0" Y="0"/>
          <PointFrame FrameIndex="30" X="120" Y="60"/>
        </Timeline>
        <Timeline ActionTag="6" Property="Alpha">
          <IntFrame FrameIndex="0" Value="255"/>
          <IntFrame FrameIndex="30" Value="0"/>
        </Timeline>
      </Animation>
      <AnimationList>
        <AnimationInfo Name="slide" StartIndex="0" EndIndex="30"/>
      </AnimationList>
      <ObjectData Name="root" ctype="GameNodeObjectData">
        <Children>
          <AbstractNodeData Name="mover" ActionTag="5" ctype="SingleNodeObjectData"/>
          <AbstractNodeData Name="fader" ActionTag="6" ctype="SingleNodeObjectData"/>
        </Children>
      </ObjectData>
    </Content>
  </Content>
</GameFile>
