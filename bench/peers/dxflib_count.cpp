// Reads a DXF drawing with dxflib and counts what its reader hands over,
// call by call, for bench/dxf_peers.sh: dxflib_count FILE
// dxflib keeps nothing: it calls the adapter for each entity, vertex and
// attribute as it reads, so the counts are of those calls. What a block
// holds is counted apart from the drawing's own entities.
#include <cstdio>
#include <map>
#include <string>

#include <dl_creationadapter.h>
#include <dl_dxf.h>

namespace {

class Counter : public DL_CreationAdapter {
 public:
  std::map<std::string, long> drawing;  // entities outside blocks, by call
  std::map<std::string, long> blocks;   // entities inside blocks, by call
  long blockCount = 0;
  long others = 0;  // header variables and layers

  void setVariableVector(const std::string&, double, double, double, int) override { ++others; }
  void setVariableString(const std::string&, const std::string&, int) override { ++others; }
  void setVariableInt(const std::string&, int, int) override { ++others; }
  void setVariableDouble(const std::string&, double, int) override { ++others; }
  void addLayer(const DL_LayerData&) override { ++others; }
  void addBlock(const DL_BlockData&) override { ++blockCount; inBlock_ = true; }
  void endBlock() override { inBlock_ = false; }
  void addPoint(const DL_PointData&) override { add("addPoint"); }
  void addLine(const DL_LineData&) override { add("addLine"); }
  void addArc(const DL_ArcData&) override { add("addArc"); }
  void addCircle(const DL_CircleData&) override { add("addCircle"); }
  void addEllipse(const DL_EllipseData&) override { add("addEllipse"); }
  void addPolyline(const DL_PolylineData&) override { add("addPolyline"); }
  void addVertex(const DL_VertexData&) override { add("addVertex"); }
  void addSpline(const DL_SplineData&) override { add("addSpline"); }
  void addInsert(const DL_InsertData&) override { add("addInsert"); }
  void addTrace(const DL_TraceData&) override { add("addTrace"); }
  void add3dFace(const DL_3dFaceData&) override { add("add3dFace"); }
  void addSolid(const DL_SolidData&) override { add("addSolid"); }
  void addMText(const DL_MTextData&) override { add("addMText"); }
  void addText(const DL_TextData&) override { add("addText"); }
  void addAttribute(const DL_AttributeData&) override { add("addAttribute"); }
  void addHatch(const DL_HatchData&) override { add("addHatch"); }
  void addLeader(const DL_LeaderData&) override { add("addLeader"); }
  void addImage(const DL_ImageData&) override { add("addImage"); }
  void addXLine(const DL_XLineData&) override { add("addXLine"); }
  void addRay(const DL_RayData&) override { add("addRay"); }
  void addDimLinear(const DL_DimensionData&, const DL_DimLinearData&) override { add("addDimLinear"); }
  void addDimAlign(const DL_DimensionData&, const DL_DimAlignedData&) override { add("addDimAlign"); }

 private:
  void add(const char* call) { ++(inBlock_ ? blocks : drawing)[call]; }
  bool inBlock_ = false;
};

// The calls that stand for one entity each: a vertex or an attribute is
// part of the POLYLINE or INSERT before it.
bool is_entity(const std::string& call) { return call != "addVertex" && call != "addAttribute"; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: dxflib_count FILE\n");
    return 2;
  }
  Counter counter;
  DL_Dxf dxf;
  if (!dxf.in(argv[1], &counter)) {
    std::fprintf(stderr, "dxflib: cannot read %s\n", argv[1]);
    return 1;
  }
  // dxflib takes any text as a drawing with nothing in it.
  if (counter.drawing.empty() && counter.blockCount == 0 && counter.others == 0) {
    std::fprintf(stderr, "dxflib: nothing read from %s\n", argv[1]);
    return 1;
  }
  long entities = 0, blockEntities = 0;
  for (const auto& [call, n] : counter.drawing) entities += is_entity(call) ? n : 0;
  for (const auto& [call, n] : counter.blocks) blockEntities += n;
  std::printf("dxflib: %ld entities\n", entities);
  for (const auto& [call, n] : counter.drawing) std::printf("  %-13s %ld\n", call.c_str(), n);
  std::printf("  blocks %ld holding %ld entities\n", counter.blockCount, blockEntities);
  return 0;
}
