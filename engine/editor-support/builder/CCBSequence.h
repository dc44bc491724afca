/*
 * Stores the animation data that a document reader fills in and an animation player reads back. A
 * sequence holds its length, name, ids and two optional channels; a channel is a property track
 * whose keyframes carry a time, an easing and either a value or an object. The setters store what
 * they are given, with no check on times, ids or order, so the code that fills the tracks must
 * supply sound data.
 */
#pragma once

// The timelines of a builder document: keyframes, the keyframe tracks of one
// property (also the callback and sound channels) and the sequences.

#include "engine/base/Ref.h"
#include "engine/base/Retained.h"
#include "engine/base/Value.h"
#include "engine/base/Vector.h"

#include <string>

namespace vevedbuilder {

class CCBKeyframe : public veved2d::Ref {
public:
    CCBKeyframe() = default;
    ~CCBKeyframe() override;

    const veved2d::Value& getValue() const { return _value; }
    void setValue(const veved2d::Value& value) { _value = value; }
    // The pointer is borrowed: the keyframe keeps its own reference, so a caller that outlives the
    // keyframe must retain the object itself.
    veved2d::Ref* getObject() const { return _object.get(); }
    // Retains the new object before releasing the old one.
    void setObject(veved2d::Ref* object) { _object = object; }
    float getTime() const { return _time; }
    void setTime(float time) { _time = time; }
    int getEasingType() const { return _easingType; }
    void setEasingType(int easingType) { _easingType = easingType; }
    float getEasingOption() const { return _easingOption; }
    void setEasingOption(float easingOption) { _easingOption = easingOption; }

private:
    veved2d::Value _value;
    veved2d::Retained<veved2d::Ref> _object;
    float _time = 0.0f;
    int _easingType = 0;
    float _easingOption = 0.0f;
};

class CCBSequenceProperty : public veved2d::Ref {
public:
    // A virtual call in a constructor reaches this class's own init, not an override in a derived
    // class.
    CCBSequenceProperty() { init(); }
    ~CCBSequenceProperty() override = default;
    virtual bool init() { return true; }

    const char* getName() const { return _name.c_str(); }
    // Null becomes an empty name, since a std::string must not be assigned from a null pointer.
    void setName(const char* name) { _name = name ? name : ""; }
    int getType() const { return _type; }
    void setType(int type) { _type = type; }
    // Hands out the live list, so appending to the result changes this track.
    veved2d::Vector<CCBKeyframe*>& getKeyframes() { return _keyframes; }

private:
    std::string _name;
    int _type = 0;
    veved2d::Vector<CCBKeyframe*> _keyframes;
};

class CCBSequence : public veved2d::Ref {
public:
    CCBSequence() = default;
    ~CCBSequence() override;

    float getDuration() const { return _duration; }
    void setDuration(float duration) { _duration = duration; }
    const char* getName() const { return _name.c_str(); }
    void setName(const char* name) { _name = name ? name : ""; }
    int getSequenceId() const { return _sequenceId; }
    void setSequenceId(int sequenceId) { _sequenceId = sequenceId; }
    int getChainedSequenceId() const { return _chainedSequenceId; }
    void setChainedSequenceId(int chainedSequenceId) { _chainedSequenceId = chainedSequenceId; }
    CCBSequenceProperty* getCallbackChannel() const { return _callbackChannel.get(); }
    void setCallbackChannel(CCBSequenceProperty* channel) { _callbackChannel = channel; }
    CCBSequenceProperty* getSoundChannel() const { return _soundChannel.get(); }
    void setSoundChannel(CCBSequenceProperty* channel) { _soundChannel = channel; }

private:
    float _duration = 0.0f;
    std::string _name;
    int _sequenceId = 0;
    int _chainedSequenceId = 0;
    // Unset channels read back as null from the getters.
    veved2d::Retained<CCBSequenceProperty> _callbackChannel;
    veved2d::Retained<CCBSequenceProperty> _soundChannel;
};

} // namespace vevedbuilder
