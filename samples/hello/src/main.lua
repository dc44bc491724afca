-- The default project: later steps fill in a first scene.
print("hello from src/main.lua")
