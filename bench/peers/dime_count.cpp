// Reads a DXF drawing with libdime and counts its entities by type, for
// bench/dxf_peers.sh: dime_count FILE
// Counts the ENTITIES section (a POLYLINE and its vertices count once, the
// vertices are told apart) and, apart, what the blocks hold.
#include <cstdio>
#include <map>
#include <string>

#include <dime/Input.h>
#include <dime/Model.h>
#include <dime/entities/Block.h>
#include <dime/entities/Entity.h>
#include <dime/entities/Polyline.h>
#include <dime/sections/BlocksSection.h>
#include <dime/sections/EntitiesSection.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: dime_count FILE\n");
    return 2;
  }
  dimeInput in;
  if (!in.setFile(argv[1])) {
    std::fprintf(stderr, "dime: cannot open %s\n", argv[1]);
    return 1;
  }
  dimeModel model;
  if (!model.read(&in)) {
    std::fprintf(stderr, "dime: cannot read %s (near line %d)\n", argv[1], in.getFilePosition());
    return 1;
  }

  std::map<std::string, long> counts;
  long entities = 0, vertices = 0;
  auto* section = static_cast<dimeEntitiesSection*>(model.findSection("ENTITIES"));
  if (section) {
    for (int i = 0; i < section->getNumEntities(); ++i) {
      dimeEntity* e = section->getEntity(i);
      ++entities;
      ++counts[e->getEntityName()];
      if (e->typeId() == dimeBase::dimePolylineType) {
        auto* p = static_cast<dimePolyline*>(e);
        vertices += p->getNumCoordVertices() + p->getNumIndexVertices();
      }
    }
  }
  long blocks = 0, blockEntities = 0;
  auto* blockSection = static_cast<dimeBlocksSection*>(model.findSection("BLOCKS"));
  if (blockSection) {
    for (int i = 0; i < blockSection->getNumBlocks(); ++i) {
      dimeBlock* b = blockSection->getBlock(i);
      ++blocks;
      blockEntities += b->getNumEntities();
    }
  }

  std::printf("dime: %ld entities\n", entities);
  for (const auto& [name, n] : counts) std::printf("  %-10s %ld\n", name.c_str(), n);
  std::printf("  polyline vertices %ld\n", vertices);
  std::printf("  blocks %ld holding %ld entities\n", blocks, blockEntities);
  return 0;
}
