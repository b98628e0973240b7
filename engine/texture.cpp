#include "texture.h"

#include "assets.h"

namespace eng {

const Texture* TextureCache::get(const std::string& file) {
    auto it = textures_.find(file);
    if (it != textures_.end()) return it->second.get();
    std::unique_ptr<Texture> tex;
    if (auto path = assets_.resolve(file)) {
        if (auto img = decoder_.decodeFile(*path)) {
            tex = std::make_unique<Texture>();
            tex->name = file;
            tex->image = std::move(*img);
        }
    }
    const Texture* raw = tex.get();
    textures_.emplace(file, std::move(tex));
    return raw;
}

const Texture* TextureCache::find(const std::string& key) const {
    auto it = textures_.find(key);
    return it == textures_.end() ? nullptr : it->second.get();
}

const Texture* TextureCache::add(const std::string& key, Image image) {
    auto it = textures_.find(key);
    if (it != textures_.end() && it->second) return it->second.get();
    auto tex = std::make_unique<Texture>();
    tex->name = key;
    tex->image = std::move(image);
    const Texture* raw = tex.get();
    textures_[key] = std::move(tex);
    return raw;
}

} // namespace eng
