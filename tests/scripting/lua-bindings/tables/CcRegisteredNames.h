/*
 * Holds constant data alone: a table that pairs a Lua class with the names registered for it and
 * with their number. A reader walks the rows and splits the names at blanks; the separate count
 * then gives a second figure to hold against the split list, so a lost or merged name can be
 * noticed. Nothing is computed or changed here, and there is no order of calls to keep. The array
 * is const at namespace scope and therefore has internal linkage, so several source files can
 * include it without clashing definitions.
 */
#pragma once

// The registered names of the cc classes from Action to MoveTo and of
// NodeGrid: per class its Lua type, its count and its names in the order
// of registration (blank-separated).

namespace ccnames {

// A plain aggregate, filled by position, so the order of the fields must match the order inside
// the braces of the rows; swapping two fields means rewriting the table. It owns nothing: the
// pointers lead to string literals, which live as long as the program, so a row can be copied
// freely and must not be freed. For example, the row for cc.EaseRateAction has the count 4 and the
// names setRate, initWithAction, getRate and create.
struct RegisteredNames {
    // The full Lua name including the "cc." prefix, as in cc.MoveTo. It has to be used whole: the
    // part after the dot alone isn't a key in this table. Similar names are separate rows with
    // lists of their own, such as cc.FlipX with three names and cc.FlipX3D with four.
    const char* luaType;
    // Written by hand next to the list and not derived from it, so adding or removing a name means
    // changing both. For cc.Action the first literal holds eight names and the second seven, which
    // gives 15. Zero is a valid value and goes with an empty list, as for cc.ActionInstant; it
    // says that the class has a row but no names, which differs from a class that has no row at
    // all.
    int count;
    // Never null in the table; a class without names has an empty string, and splitting that must
    // give no names at all, not one empty name, to agree with the count 0. The position of a name
    // carries meaning, so the list must not be sorted: in cc.Animation new comes first and create
    // and createWithSpriteFrames come last. Spelling is kept exactly, including the leading
    // underscore of _create in cc.LabelAtlas and forms such as setBezierParamer, because Lua finds
    // a member by its exact name.
    const char* names;
};

// Long lists are split into adjacent literals that the compiler joins without adding anything, so
// a piece that is followed by another must end in a blank. Without the one after getFlags,
// cc.Action would contain the single name getFlagsstep and hold 14 names instead of 15. Rows
// aren't in strict alphabetical order, as cc.FlipX3D stands before cc.FlipX, so a binary search
// would be wrong here. There is no end marker; the array takes its length from the rows, and a
// range-based loop picks up a new one by itself. Names aren't repeated for related classes:
// getDuration stands under cc.FiniteTimeAction but not under cc.MoveBy.
const RegisteredNames kRegisteredNames[] = {
    {"cc.Action", 15,
     "startWithTarget setOriginalTarget clone getOriginalTarget stop update getTarget getFlags "
     "step setTag setFlags getTag setTarget isDone reverse"},
    {"cc.ActionCamera", 7, "new setEye getEye setUp getCenter setCenter getUp"},
    {"cc.ActionEase", 2, "initWithAction getInnerAction"},
    {"cc.ActionFloat", 3, "new initWithDuration create"},
    {"cc.ActionInstant", 0, ""},
    {"cc.ActionInterval", 4, "getAmplitudeRate initWithDuration setAmplitudeRate getElapsed"},
    {"cc.ActionManager", 17,
     "new getActionByTag removeActionByTag removeActionsByFlags removeAllActions addAction "
     "resumeTarget getNumberOfRunningActions pauseTarget getNumberOfRunningActionsInTarget "
     "removeAllActionsFromTarget resumeTargets removeAction pauseAllRunningActions update "
     "removeAllActionsByTag getNumberOfRunningActionsInTargetByTag"},
    {"cc.ActionTween", 2, "initWithDuration create"},
    {"cc.AmbientLight", 2, "new create"},
    {"cc.Animate", 6, "new initWithAnimation getAnimation getCurrentFrameIndex setAnimation create"},
    {"cc.Animation", 20,
     "new getLoops addSpriteFrame setRestoreOriginalFrame clone getDuration "
     "initWithAnimationFrames init setFrames getFrames setLoops setDelayPerUnit "
     "addSpriteFrameWithFile getTotalDelayUnits getDelayPerUnit initWithSpriteFrames "
     "getRestoreOriginalFrame addSpriteFrameWithTexture create createWithSpriteFrames"},
    {"cc.AnimationCache", 9,
     "new getAnimation addAnimation init addAnimationsWithDictionary removeAnimation "
     "addAnimations destroyInstance getInstance"},
    {"cc.AnimationFrame", 10,
     "new setSpriteFrame getUserInfo setDelayUnits clone getSpriteFrame getDelayUnits "
     "setUserInfo initWithSpriteFrame create"},
    {"cc.Application", 7,
     "getTargetPlatform getCurrentLanguage getCurrentLanguageCode openURL getVersion "
     "setAnimationInterval getInstance"},
    {"cc.AsyncTaskPool", 5, "new enqueue stopTasks destroyInstance getInstance"},
    {"cc.AtlasNode", 13,
     "new updateAtlasValues initWithTileFile getTexture setTextureAtlas setBlendFunc "
     "getTextureAtlas getBlendFunc getQuadsToDraw setTexture initWithTexture setQuadsToDraw "
     "create"},
    {"cc.AutoPolygon", 1, "new"},
    {"cc.BaseLight", 7, "setEnabled getIntensity isEnabled getLightType setLightFlag setIntensity getLightFlag"},
    {"cc.BezierBy", 2, "new initWithDuration"},
    {"cc.BezierTo", 2, "new initWithDuration"},
    {"cc.Blink", 3, "new initWithDuration create"},
    {"cc.CallFunc", 4, "new execute getTargetCallback setTargetCallback"},
    {"cc.Camera", 42,
     "new restore getDepth getViewProjectionMatrix applyViewport setBackgroundBrush lookAt "
     "apply getBackgroundBrush getProjectionMatrix isBrushValid getDepthInView restoreViewport "
     "clearBackground setAdditionalProjection setViewport initDefault getCameraFlag getType "
     "initOrthographic getRenderOrder isVisibleInFrustum setDepth setScene projectGL "
     "restoreFrameBufferObject getViewMatrix getNearPlane project setCameraFlag getFarPlane "
     "applyFrameBufferObject setFrameBufferObject isViewProjectionUpdated initPerspective "
     "createOrthographic getVisitingCamera create createPerspective getDefaultViewport "
     "setDefaultViewport getDefaultCamera"},
    {"cc.CameraBackgroundBrush", 9,
     "new getBrushType drawBackground init isValid createSkyboxBrush createColorBrush "
     "createNoneBrush createDepthBrush"},
    {"cc.CameraBackgroundColorBrush", 3, "new setColor create"},
    {"cc.CameraBackgroundDepthBrush", 3, "new setDepth create"},
    {"cc.CameraBackgroundSkyBoxBrush", 6, "new setTextureValid setTexture setActived isActived create"},
    {"cc.CardinalSplineBy", 1, "new"},
    {"cc.CardinalSplineTo", 4, "new getPoints updatePosition initWithDuration"},
    {"cc.CatmullRomBy", 1, "initWithDuration"},
    {"cc.CatmullRomTo", 1, "initWithDuration"},
    {"cc.ClippingNode", 9,
     "hasContent setInverted setStencil getAlphaThreshold init getStencil setAlphaThreshold "
     "isInverted create"},
    {"cc.ClippingRectangleNode", 5, "isClippingEnabled setClippingEnabled getClippingRegion setClippingRegion create"},
    {"cc.Component", 11, "setEnabled onRemove setName isEnabled update getOwner init setOwner getName onAdd create"},
    {"cc.ComponentLua", 4, "new getScriptObject update create"},
    {"cc.Console", 10,
     "listenOnTCP log getSubCommand delCommand stop getCommand listenOnFileDescriptor "
     "setCommandSeparator setBindAddress isIpv6Server"},
    {"cc.DelayTime", 2, "new create"},
    {"cc.Device", 5, "setAccelerometerEnabled setAccelerometerInterval setKeepScreenOn vibrate getDPI"},
    {"cc.DirectionLight", 5, "new getDirection getDirectionInWorld setDirection create"},
    {"cc.Director", 74,
     "pause pushProjectionMatrix popProjectionMatrix setEventDispatcher "
     "loadProjectionIdentityMatrix setContentScaleFactor getDeltaTime getContentScaleFactor "
     "getWinSizeInPixels getSafeAreaRect setGLDefaultValues setActionManager setAlphaBlending "
     "popToRootScene loadMatrix getNotificationNode getWinSize getTextureCache "
     "isSendCleanupToScene getVisibleOrigin mainLoop setDepthTest getFrameRate "
     "getSecondsPerFrame resetMatrixStack convertToUI pushMatrix setDefaultValues init "
     "setScheduler multiplyProjectionMatrix getMatrix isValid startAnimation getOpenGLView "
     "getRunningScene setViewport stopAnimation popToSceneStackLevel resume "
     "isNextDeltaTimeZero setClearColor endToLua setOpenGLView convertToGL purgeCachedData "
     "getTotalFrames runWithScene setNotificationNode drawScene restart popScene "
     "loadIdentityMatrix isDisplayStats setProjection getConsole multiplyMatrix getZEye "
     "setNextDeltaTimeZero popMatrix getVisibleSize loadProjectionMatrix "
     "initProjectionMatrixStack getScheduler pushScene getAnimationInterval getClearColor "
     "isPaused setDisplayStats getEventDispatcher replaceScene setAnimationInterval "
     "getActionManager getInstance"},
    {"cc.DrawNode", 23,
     "new drawLine setIsolated drawRect drawSolidCircle setLineWidth onDrawGLPoint drawDot "
     "drawSegment getBlendFunc onDraw drawCircle drawQuadBezier onDrawGLLine drawTriangle "
     "setBlendFunc clear drawSolidRect getLineWidth drawPoint isIsolated drawCubicBezier "
     "create"},
    {"cc.EaseBackIn", 2, "new create"},
    {"cc.EaseBackInOut", 2, "new create"},
    {"cc.EaseBackOut", 2, "new create"},
    {"cc.EaseBezierAction", 3, "new setBezierParamer create"},
    {"cc.EaseBounce", 0, ""},
    {"cc.EaseBounceIn", 2, "new create"},
    {"cc.EaseBounceInOut", 2, "new create"},
    {"cc.EaseBounceOut", 2, "new create"},
    {"cc.EaseCircleActionIn", 2, "new create"},
    {"cc.EaseCircleActionInOut", 2, "new create"},
    {"cc.EaseCircleActionOut", 2, "new create"},
    {"cc.EaseCubicActionIn", 2, "new create"},
    {"cc.EaseCubicActionInOut", 2, "new create"},
    {"cc.EaseCubicActionOut", 2, "new create"},
    {"cc.EaseElastic", 3, "setPeriod initWithAction getPeriod"},
    {"cc.EaseElasticIn", 2, "new create"},
    {"cc.EaseElasticInOut", 2, "new create"},
    {"cc.EaseElasticOut", 2, "new create"},
    {"cc.EaseExponentialIn", 2, "new create"},
    {"cc.EaseExponentialInOut", 2, "new create"},
    {"cc.EaseExponentialOut", 2, "new create"},
    {"cc.EaseIn", 2, "new create"},
    {"cc.EaseInOut", 2, "new create"},
    {"cc.EaseOut", 2, "new create"},
    {"cc.EaseQuadraticActionIn", 2, "new create"},
    {"cc.EaseQuadraticActionInOut", 2, "new create"},
    {"cc.EaseQuadraticActionOut", 2, "new create"},
    {"cc.EaseQuarticActionIn", 2, "new create"},
    {"cc.EaseQuarticActionInOut", 2, "new create"},
    {"cc.EaseQuarticActionOut", 2, "new create"},
    {"cc.EaseQuinticActionIn", 2, "new create"},
    {"cc.EaseQuinticActionInOut", 2, "new create"},
    {"cc.EaseQuinticActionOut", 2, "new create"},
    {"cc.EaseRateAction", 4, "setRate initWithAction getRate create"},
    {"cc.EaseSineIn", 2, "new create"},
    {"cc.EaseSineInOut", 2, "new create"},
    {"cc.EaseSineOut", 2, "new create"},
    {"cc.Event", 5, "new isStopped getType getCurrentTarget stopPropagation"},
    {"cc.EventAcceleration", 0, ""},
    {"cc.EventController", 7,
     "new getControllerEventType setConnectStatus isConnected setKeyCode getController "
     "getKeyCode"},
    {"cc.EventCustom", 2, "new getEventName"},
    {"cc.EventDispatcher", 16,
     "new pauseEventListenersForTarget addEventListenerWithSceneGraphPriority setEnabled "
     "addEventListenerWithFixedPriority removeEventListener dispatchCustomEvent "
     "resumeEventListenersForTarget removeEventListenersForTarget setPriority dispatchEvent "
     "hasEventListener removeAllEventListeners removeCustomEventListeners isEnabled "
     "removeEventListenersForType"},
    {"cc.EventFocus", 1, "new"},
    {"cc.EventKeyboard", 1, "new"},
    {"cc.EventListener", 4, "setEnabled isEnabled clone checkAvailable"},
    {"cc.EventListenerAcceleration", 2, "new init"},
    {"cc.EventListenerController", 0, ""},
    {"cc.EventListenerCustom", 1, "new"},
    {"cc.EventListenerFocus", 2, "new init"},
    {"cc.EventListenerKeyboard", 2, "new init"},
    {"cc.EventListenerMouse", 2, "new init"},
    {"cc.EventListenerTouchAllAtOnce", 2, "new init"},
    {"cc.EventListenerTouchOneByOne", 4, "new isSwallowTouches setSwallowTouches init"},
    {"cc.EventMouse", 16,
     "new getPreviousLocationInView getLocation getMouseButton getPreviousLocation getDelta "
     "setScrollData getStartLocationInView getStartLocation setMouseButton getLocationInView "
     "getScrollY getScrollX getCursorX getCursorY setCursorPosition"},
    {"cc.EventTouch", 3, "new getEventCode setEventCode"},
    {"cc.FadeIn", 3, "new setReverseAction create"},
    {"cc.FadeOut", 3, "new setReverseAction create"},
    {"cc.FadeOutBLTiles", 2, "new create"},
    {"cc.FadeOutDownTiles", 2, "new create"},
    {"cc.FadeOutTRTiles", 6, "new turnOnTile turnOffTile transformTile testFunc create"},
    {"cc.FadeOutUpTiles", 2, "new create"},
    {"cc.FadeTo", 3, "new initWithDuration create"},
    {"cc.FileUtils", 42,
     "fullPathForFilename setFilenameLookupDictionary removeFile "
     "listFilesRecursivelyAsync isAbsolutePath renameFile getDefaultResourceRootPath "
     "loadFilenameLookup isPopupNotify getValueVectorFromFile getSearchPaths writeToFile "
     "getOriginalSearchPaths getNewFilename listFiles getValueMapFromFile getFileSize "
     "getValueMapFromData removeDirectory setSearchPaths writeStringToFile "
     "setSearchResolutionsOrder addSearchResolutionsOrder addSearchPath writeValueVectorToFile "
     "isFileExist purgeCachedEntries fullPathFromRelativeFile getSuitableFOpen "
     "writeValueMapToFile getFileExtension setWritablePath setPopupNotify isDirectoryExist "
     "setDefaultResourceRootPath getSearchResolutionsOrder createDirectory listFilesAsync "
     "getWritablePath listFilesRecursively destroyInstance getInstance"},
    {"cc.FiniteTimeAction", 2, "setDuration getDuration"},
    {"cc.FlipX3D", 4, "new initWithSize initWithDuration create"},
    {"cc.FlipX", 3, "new initWithFlipX create"},
    {"cc.FlipY3D", 2, "new create"},
    {"cc.FlipY", 3, "new initWithFlipY create"},
    {"cc.Follow", 7,
     "new setBoundarySet initWithTarget initWithTargetAndOffset isBoundarySet create "
     "createWithOffset"},
    {"cc.GLProgram", 15,
     "new getFragmentShaderLog initWithByteArrays initWithFilenames use getVertexShaderLog "
     "setUniformsForBuiltins updateUniforms setUniformLocationI32 reset bindAttribLocation "
     "getAttribLocation link createWithByteArrays createWithFilenames"},
    {"cc.GLProgramCache", 8,
     "new reloadDefaultGLProgramsRelativeToLights addGLProgram reloadDefaultGLPrograms "
     "loadDefaultGLPrograms getGLProgram destroyInstance getInstance"},
    {"cc.GLProgramState", 29,
     "getVertexAttribsFlags setUniformVec4 applyAutoBinding setUniformVec2 setUniformVec3 "
     "apply getNodeBinding setUniformVec4v applyGLProgram setNodeBinding setUniformInt "
     "setParameterAutoBinding setUniformVec2v getUniformCount applyAttributes clone "
     "setGLProgram setUniformFloatv getGLProgram setUniformTexture applyUniforms "
     "setUniformFloat setUniformMat4 setUniformVec3v getVertexAttribCount create "
     "getOrCreateWithGLProgramName getOrCreateWithGLProgram getOrCreateWithShaders"},
    {"cc.GLView", 40,
     "setFrameSize getViewPortRect getScaleY setContentScaleFactor getContentScaleFactor "
     "setIMEKeyboardState getSafeAreaRect getVR setScissorInPoints getViewName isOpenGLReady "
     "setCursorVisible getFrameSize setDefaultIcon getScaleX getVisibleOrigin "
     "setFrameZoomFactor getFrameZoomFactor getDesignResolutionSize setIcon setDefaultCursor "
     "windowShouldClose swapBuffers setDesignResolutionSize getResolutionPolicy endToLua "
     "isRetinaDisplay renderScene setVR setViewPortInPoints getScissorRect setCursor "
     "getRetinaFactor setViewName getVisibleRect getVisibleSize isScissorEnabled pollEvents "
     "setGLContextAttrs getGLContextAttrs"},
    {"cc.GLViewImpl", 3, "createWithRect create createWithFullScreen"},
    {"cc.Grid3D", 4, "new getNeedDepthTestForBlit setNeedDepthTestForBlit create"},
    {"cc.Grid3DAction", 1, "getGridRect"},
    {"cc.GridAction", 2, "getGrid initWithDuration"},
    {"cc.GridBase", 22,
     "setGridSize setGridRect afterBlit getGridRect afterDraw beforeDraw calculateVertexPoints "
     "isTextureFlipped getGridSize getStep set2DProjection setStep setTextureFlipped blit "
     "setActive getReuseGrid initWithSize beforeBlit setReuseGrid isActive reuse create"},
    {"cc.Hide", 2, "new create"},
    {"cc.Image", 15,
     "new hasPremultipliedAlpha saveToFile hasAlpha isCompressed getHeight initWithImageFile "
     "getWidth getBitPerPixel getFileType getFilePath getNumberOfMipmaps getRenderFormat "
     "setPVRImagesHavePremultipliedAlpha setPNGPremultipliedAlphaEnabled"},
    {"cc.JumpBy", 3, "new initWithDuration create"},
    {"cc.JumpTiles3D", 7, "new setAmplitudeRate initWithDuration getAmplitude getAmplitudeRate setAmplitude create"},
    {"cc.JumpTo", 3, "new initWithDuration create"},
    {"cc.Label", 73,
     "isClipMarginEnabled enableShadow setDimensions getWidth getString getHeight "
     "disableEffect setTTFConfig getLabelType getTextColor getBlendFunc enableWrap setWidth "
     "getAdditionalKerning getBMFontSize getMaxLineWidth getHorizontalAlignment "
     "getShadowOffset getLineSpacing setClipMarginEnabled setString setSystemFontName "
     "isWrapEnabled getOutlineSize setBMFontFilePath initWithTTF getFontAtlas setLineHeight "
     "setSystemFontSize setOverflow enableStrikethrough updateContent getStringLength "
     "setLineBreakWithoutSpace getStringNumLines enableOutline getShadowBlurRadius "
     "getEffectColor removeAllChildrenWithCleanup setCharMap getDimensions setMaxLineWidth "
     "getSystemFontName setVerticalAlignment setLineSpacing getRenderingFontSize getLineHeight "
     "getShadowColor getTTFConfig enableItalics setTextColor getLetter setHeight "
     "isShadowEnabled enableGlow getOverflow getVerticalAlignment setAdditionalKerning "
     "getSystemFontSize setBlendFunc getTextAlignment getBMFontFilePath setHorizontalAlignment "
     "enableBold enableUnderline getLabelEffectType setAlignment requestSystemFontRefresh "
     "setBMFontSize createWithBMFont create createWithCharMap createWithSystemFont"},
    {"cc.LabelAtlas", 5, "new setString initWithString getString _create"},
    {"cc.Layer", 2, "new create"},
    {"cc.LayerColor", 8,
     "new changeWidthAndHeight getBlendFunc setBlendFunc changeWidth initWithColor "
     "changeHeight create"},
    {"cc.LayerGradient", 15,
     "new getStartColor isCompressedInterpolation getStartOpacity setVector setStartOpacity "
     "setCompressedInterpolation setEndOpacity getVector setEndColor initWithColor getEndColor "
     "getEndOpacity setStartColor create"},
    {"cc.LayerMultiplex", 5, "new initWithArray switchToAndReleaseMe addLayer switchTo"},
    {"cc.LayerRadialGradient", 21,
     "new getStartColor getBlendFunc getStartColor3B getStartOpacity setCenter getEndColor "
     "setStartOpacity getCenter setEndOpacity setExpand getEndOpacity initWithColor "
     "setEndColor getEndColor3B setRadius setStartColor getExpand setBlendFunc getRadius "
     "create"},
    {"cc.Lens3D", 8,
     "new setConcave initWithDuration setLensEffect getLensEffect setPosition getPosition "
     "create"},
    {"cc.Liquid", 7, "new setAmplitudeRate initWithDuration getAmplitude getAmplitudeRate setAmplitude create"},
    {"cc.Material", 13,
     "clone getTechniqueCount setName getTechniqueByIndex getName getTechniques setTechnique "
     "getTechniqueByName addTechnique getTechnique createWithFilename createWithGLStateProgram "
     "createWithProperties"},
    {"cc.Menu", 8,
     "new initWithArray setEnabled alignItemsVertically isEnabled alignItemsHorizontally "
     "alignItemsHorizontallyWithPadding alignItemsVerticallyWithPadding"},
    {"cc.MenuItem", 8, "new setEnabled activate isEnabled selected isSelected unselected rect"},
    {"cc.MenuItemAtlasFont", 2, "new initWithString"},
    {"cc.MenuItemFont", 10,
     "new getFontNameObj setFontNameObj initWithString getFontSizeObj setFontSizeObj "
     "setFontName getFontSize getFontName setFontSize"},
    {"cc.MenuItemImage", 6,
     "new setDisabledSpriteFrame setSelectedSpriteFrame setNormalSpriteFrame init "
     "initWithNormalImage"},
    {"cc.MenuItemLabel", 8,
     "new setLabel getString getDisabledColor setString initWithLabel setDisabledColor "
     "getLabel"},
    {"cc.MenuItemSprite", 11,
     "new setEnabled selected setNormalImage setDisabledImage initWithNormalSprite "
     "setSelectedImage getDisabledImage getSelectedImage getNormalImage unselected"},
    {"cc.MenuItemToggle", 7,
     "new setSubItems initWithItem getSelectedIndex addSubItem getSelectedItem "
     "setSelectedIndex"},
    {"cc.MotionStreak3D", 15,
     "new reset setTexture getTexture tintWithColor getSweepAxis setBlendFunc "
     "setStartingPositionInitialized getBlendFunc isStartingPositionInitialized getStroke "
     "initWithFade setSweepAxis setStroke create"},
    {"cc.MotionStreak", 15,
     "new reset setTexture getTexture tintWithColor setBlendFunc "
     "setStartingPositionInitialized getBlendFunc isStartingPositionInitialized isFastMode "
     "getStroke initWithFade setFastMode setStroke create"},
    {"cc.MoveBy", 3, "new initWithDuration create"},
    {"cc.MoveTo", 3, "new initWithDuration create"},
    {"cc.NodeGrid", 7, "new setGridRect setTarget setGrid getGrid getGridRect create"},
};

} // namespace ccnames
