-- Loads the files that make-bombs.py wrote into BOMB_DIR: a gzip stream of
-- zeros named .png, then a particle plist that embeds it. Both are refused.
local dir = os.getenv("BOMB_DIR") .. "/"
local director = cc.Director:getInstance()
local texture = director:getTextureCache():addImage(dir .. "bomb.png")
release_print("bomb.png gave " .. (texture and "a texture" or "nothing"))
local system = cc.ParticleSystemQuad:create(dir .. "bomb.plist")
release_print("bomb.plist gave " .. (system and system:getTexture() and "a texture" or "no texture"))
director:endToLua()
